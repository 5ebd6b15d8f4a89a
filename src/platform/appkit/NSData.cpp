/*
 * Fills a byte vector from memory, a file or another vector; the class-level makers return the
 * object autoreleased, the init methods leave the caller's reference in place.
 */
#include "Foundation/NSData.h"

#include "Foundation/NSString.h"

#include <fstream>
#include <iterator>

NSData* NSData::initWithBytes(const void* bytes, NSUInteger length)
{
    const uint8_t* first = static_cast<const uint8_t*>(bytes);
    m_bytes.assign(first, first + length);
    return this;
}

NSData* NSData::initWithContentsOfFile(const NSString* path)
{
    std::ifstream file;
    if (path) file.open(path->UTF8String(), std::ios::binary);
    if (file) m_bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A nil path never opens the stream and so fails here, while an empty file passes and gives
    // data of length 0.
    if (!file.is_open() || file.bad())
    {
        // Drops the reference from alloc, so the caller must go on with the returned value, not
        // the old pointer.
        release();
        return nil;
    }
    return this;
}

NSData* NSData::dataWithBytes(const void* bytes, NSUInteger length)
{
    NSData* data = alloc()->initWithBytes(bytes, length);
    data->autorelease();
    return data;
}

NSData* NSData::dataWithVector(std::vector<uint8_t>&& bytes)
{
    NSData* data = alloc();
    data->m_bytes = std::move(bytes);
    data->autorelease();
    return data;
}
