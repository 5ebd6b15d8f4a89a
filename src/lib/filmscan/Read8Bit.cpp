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
    rgbPlanes(fb, width, height, FrameBuffer::UCHAR);
    FrameBuffer* g = fb.nextPlane();
    FrameBuffer* b = g->nextPlane();
    const size_t rowBytes = size_t(width) * 3;
    clearIfShort(fb, bytes, rowBytes * size_t(height));
    const int rows = completeRows(bytes, rowBytes, height);
    for (int y = 0; y < rows; ++y)
    {
        const unsigned char* in = data + size_t(y) * rowBytes;
        unsigned char* outR = fb.scanline<unsigned char>(y);
        unsigned char* outG = g->scanline<unsigned char>(y);
        unsigned char* outB = b->scanline<unsigned char>(y);
        for (int x = 0; x < width; ++x, in += 3)
        {
            outR[x] = in[0];
            outG[x] = in[1];
            outB[x] = in[2];
        }
    }
}

void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type)
{
    rgbPlanes(fb, width, height, type);
}

} // namespace Read8Bit
} // namespace ZolFB
