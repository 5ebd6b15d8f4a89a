/*
 * Manages an aligned heap block that grows by moving to a new one and can be handed to the caller.
 */
#include "ByteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ZolUtil {

ByteBuffer::ByteBuffer(std::size_t capacity)
{
    reserve(capacity);
}

ByteBuffer::~ByteBuffer()
{
    std::free(m_data);
}

void ByteBuffer::reserve(std::size_t capacity)
{
    // Testing m_data lets reserve(0) still allocate when there is no block.
    if (m_data && capacity <= m_capacity) return;
    void* block = nullptr;
    if (::posix_memalign(&block, alignment, capacity ? capacity : 1) != 0)
        throw std::bad_alloc();
    // The old block is freed only after allocation succeeded, so a throw leaves the buffer
    // unchanged.
    if (m_size) std::memcpy(block, m_data, m_size);
    std::free(m_data);
    m_data = static_cast<unsigned char*>(block);
    m_capacity = capacity;
}

unsigned char* ByteBuffer::release()
{
    reserve(0); // never hand out null
    unsigned char* data = m_data;
    m_data = nullptr;
    m_size = m_capacity = 0;
    return data;
}

} // namespace ZolUtil
