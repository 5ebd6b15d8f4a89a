#ifndef ZOL_RGBE_BYTESOURCE_H
#define ZOL_RGBE_BYTESOURCE_H

#include <cstddef>
#include <cstdio>
#include <vector>

namespace ZolFB {
namespace RGBE {

// Reads a file's bytes through a buffer of its own, so that decoding one
// small packet after another costs no library call each.
class ByteSource
{
  public:
    explicit ByteSource(std::FILE* file) : m_file(file), m_buffer(64 * 1024) {}

    // The next byte, or -1 at the end of the file.
    int get()
    {
        if (m_at == m_end && !refill()) return -1;
        return m_buffer[m_at++];
    }

    // Copies the next `count` bytes to `out`; false when the file ends first.
    bool read(unsigned char* out, size_t count);

  private:
    bool refill();

    std::FILE* m_file;
    std::vector<unsigned char> m_buffer;
    size_t m_at = 0;
    size_t m_end = 0;
};

} // namespace RGBE
} // namespace ZolFB

#endif
