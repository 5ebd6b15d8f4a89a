/*
 * Brings 8-bit film scan samples into a frame buffer, interleaved or as three planes. The unnamed
 * flag in each reader's parameters is ignored, as single bytes have no byte order to swap.
 */
#include "FilmScan/Read8Bit.h"

#include "PixelRows.h"

namespace ZolFB {
namespace Read8Bit {

using namespace FilmScan::PixelRows;

void readRGB8(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
              size_t bytes, bool, bool share, unsigned char* block)
{
    copyInterleaved(data, fb, width, height, bytes, 3, FrameBuffer::UCHAR, false, share, block);
}

void readRGBA8(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool, bool share, unsigned char* block)
{
    copyInterleaved(data, fb, width, height, bytes, 4, FrameBuffer::UCHAR, false, share, block);
}

void readRGB8_PLANAR(const std::string&, const unsigned char* data, FrameBuffer& fb, int width, int height,
                     size_t bytes, bool)
{
    // The 3 is the number of input bytes a pixel takes, and the lambda must read no further than
    // that.
    splitToPlanes<unsigned char, 3>(data, fb, width, height, bytes, FrameBuffer::UCHAR,
                                    [](const unsigned char* in, unsigned char& r, unsigned char& g, unsigned char& b) {
                                        r = in[0];
                                        g = in[1];
                                        b = in[2];
                                    });
}

void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type)
{
    rgbPlanes(fb, width, height, type);
}

} // namespace Read8Bit
} // namespace ZolFB
