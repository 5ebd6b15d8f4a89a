#ifndef HTJ2K_SAMPLEIMAGE_H
#define HTJ2K_SAMPLEIMAGE_H

#include <cstddef>

namespace ZolFB {
namespace HTJ2K {

// Interleaved samples in memory that decoded lines are stored into: rows top
// first, `rowBytes` apart, one sample of `sampleBytes` (1 or 2) bytes per
// channel in each pixel.
struct SampleImage
{
    unsigned char* pixels;
    int width;
    int height;
    int channels;
    int sampleBytes;
    size_t rowBytes;

    template <typename Sample> Sample* row(int y) const
    {
        return reinterpret_cast<Sample*>(pixels + size_t(y) * rowBytes);
    }
};

} // namespace HTJ2K
} // namespace ZolFB

#endif
