/*
 * Brings 16-bit film scan samples into a frame buffer, either interleaved through copyInterleaved,
 * which also receives the sharing arguments, or split into one plane per colour.
 */
#include "FilmScan/Read16Bit.h"

#include "PixelRows.h"

namespace ZolFB {
namespace Read16Bit {

using namespace FilmScan::PixelRows;

void readRGB16(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool swap, bool share, unsigned char* block)
{
    copyInterleaved(data, fb, width, height, bytes, 3, FrameBuffer::USHORT, swap, share, block);
}

void readRGBA16(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                size_t bytes, bool fill, bool swap, bool share, unsigned char* block)
{
    // Without `fill` the input is not read at all: the result is a four-channel image of the
    // requested size with its pixels cleared. `swap`, `share` and `block` then have no effect.
    if (fill)
        copyInterleaved(data, fb, width, height, bytes, 4, FrameBuffer::USHORT, swap, share, block);
    else
    {
        fb.restructure(width, height, 0, 4, FrameBuffer::USHORT, nullptr, nullptr, FrameBuffer::TOPLEFT, true, 0,
                       0, nullptr, false);
        clearPlanes(fb);
    }
}

void readRGB16_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                      size_t bytes, bool swap)
{
    splitShortsToPlanes(data, fb, width, height, bytes, FrameBuffer::USHORT, swap);
}

void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type)
{
    rgbPlanes(fb, width, height, type);
}

} // namespace Read16Bit
} // namespace ZolFB
