/*
 * Turns 12-bit film scan samples into separate red, green and blue planes. Samples held in 16-bit
 * units are passed to splitShortsToPlanes, while tightly packed ones, two in three bytes, are
 * unpacked here.
 */
#include "FilmScan/Read12Bit.h"

#include "PixelRows.h"

#include <vector>

namespace ZolFB {
namespace Read12Bit {

using namespace FilmScan::PixelRows;

void readRGB8_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                     size_t bytes, bool swap)
{
    splitShortsToPlanes(data, fb, width, height, bytes, FrameBuffer::UCHAR, swap);
}

void readRGB16_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                      size_t bytes, bool swap)
{
    splitShortsToPlanes(data, fb, width, height, bytes, FrameBuffer::USHORT, swap);
}

void readNoPaddingRGB16(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                        size_t bytes, bool swap)
{
    rgbPlanes(fb, width, height, FrameBuffer::USHORT);
    std::vector<unsigned char> swapped;
    if (swap)
    {
        // The input is const, so the swap works on a copy, which has to outlive the loop that
        // reads it through `data`. Up to three bytes after the last full group of four keep their
        // order.
        swapped.assign(data, data + bytes);
        for (size_t i = 0; i + 4 <= bytes; i += 4)
            std::swap(swapped[i], swapped[i + 3]), std::swap(swapped[i + 1], swapped[i + 2]);
        data = swapped.data();
    }
    uint16_t* planes[3] = {fb.pixels<uint16_t>(), fb.nextPlane()->pixels<uint16_t>(),
                           fb.nextPlane()->nextPlane()->pixels<uint16_t>()};
    // Two samples fill three bytes: the first takes byte 0 and the low nibble
    // of byte 1, the second the high nibble of byte 1 and byte 2.
    const size_t wanted = size_t(width) * size_t(height) * 3;
    // Counts only samples whose bytes are all present: 4 bytes give 8 / 3 = 2 samples, 5 bytes
    // give 3.
    const size_t samples = std::min(wanted, bytes * 2 / 3);
    if (samples < wanted) clearPlanes(fb);
    for (size_t k = 0; k < samples; ++k)
    {
        // Bytes AB CD EF (hex) give DAB for the even sample and EFC for the odd one.
        const size_t at = k / 2 * 3;
        const unsigned sample = (k & 1) ? (data[at + 1] >> 4) | (unsigned(data[at + 2]) << 4)
                                        : data[at] | ((unsigned(data[at + 1]) & 0xF) << 8);
        // Samples run on across rows without padding, so `k / 3` indexes a whole plane, whose rows
        // must be contiguous. The shift turns hex FFF into FFF0.
        planes[k % 3][k / 3] = uint16_t(sample << 4);
    }
}

void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type)
{
    rgbPlanes(fb, width, height, type);
}

} // namespace Read12Bit
} // namespace ZolFB
