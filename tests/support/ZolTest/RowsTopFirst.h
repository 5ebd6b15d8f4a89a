#ifndef ZOL_TEST_ROWSTOPFIRST_H
#define ZOL_TEST_ROWSTOPFIRST_H

#include <ZolFB/FrameBuffer.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZolTest {

// The bytes of a buffer's pixels as the picture shows them top row first
// (rows in the order its orientation says, padding left out); `keptBytes`
// of each pixel (0: all of them).
inline std::vector<uint8_t> rowsTopFirst(const ZolFB::FrameBuffer& fb, size_t keptBytes = 0)
{
    const size_t pixelBytes = fb.bytesPerPixel();
    if (keptBytes == 0 || keptBytes > pixelBytes) keptBytes = pixelBytes;
    const bool bottomFirst =
        fb.orientation() == ZolFB::FrameBuffer::NATURAL || fb.orientation() == ZolFB::FrameBuffer::BOTTOMRIGHT;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < fb.height(); ++i)
    {
        const uint8_t* row = fb.scanline<uint8_t>(bottomFirst ? fb.height() - 1 - i : i);
        for (int x = 0; x < fb.width(); ++x)
            bytes.insert(bytes.end(), row + size_t(x) * pixelBytes, row + size_t(x) * pixelBytes + keptBytes);
    }
    return bytes;
}

} // namespace ZolTest

#endif
