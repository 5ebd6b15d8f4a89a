#ifndef ZOLUTIL_BYTEBUFFER_H
#define ZOLUTIL_BYTEBUFFER_H

#include <cstddef>

namespace ZolUtil {

// A growable block of bytes from the C heap (freed with std::free), aligned
// to 64 bytes and never null. Throws std::bad_alloc when memory runs out.
class ByteBuffer
{
  public:
    static constexpr std::size_t alignment = 64;

    explicit ByteBuffer(std::size_t capacity = 0);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }

    // Makes room for at least `capacity` bytes, keeping the content.
    void reserve(std::size_t capacity);
    void setSize(std::size_t size) { m_size = size; }
    // Gives the block to the caller; the buffer is empty afterwards.
    unsigned char* release();

  private:
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace ZolUtil

#endif
