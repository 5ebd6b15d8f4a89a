#ifndef FOUNDATION_NSDATA_H
#define FOUNDATION_NSDATA_H

#include <Foundation/NSObject.h>

#include <cstdint>
#include <vector>

class NSString;

// An immutable run of bytes.
class NSData : public NSObject
{
  public:
    static NSData* alloc() { return new NSData(); }
    NSData* initWithBytes(const void* bytes, NSUInteger length);
    // Nil (the object released) when the file cannot be read.
    NSData* initWithContentsOfFile(const NSString* path);
    // Autoreleased.
    static NSData* dataWithBytes(const void* bytes, NSUInteger length);
    // The stand-in's own maker: takes over `bytes` without a copy. Autoreleased.
    static NSData* dataWithVector(std::vector<uint8_t>&& bytes);

    const void* bytes() const { return m_bytes.data(); }
    NSUInteger length() const { return m_bytes.size(); }

    const char* className() const override { return "NSData"; }

  protected:
    NSData() = default;

  private:
    std::vector<uint8_t> m_bytes;
};

#endif
