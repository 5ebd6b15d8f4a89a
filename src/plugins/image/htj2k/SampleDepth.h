#ifndef ZOL_HTJ2K_SAMPLEDEPTH_H
#define ZOL_HTJ2K_SAMPLEDEPTH_H

namespace ZolFB {
namespace HTJ2K {

// How samples of a code stream's bit depth are stored.
struct SampleDepth
{
    int sampleBytes; // 1 for 8-bit streams, else 2
    int shift;       // left shift into the 16-bit range
    bool listed;     // one of the depths images are described with (8, 10, 12, 16)
};

SampleDepth sampleDepth(unsigned int bitDepth);

} // namespace HTJ2K
} // namespace ZolFB

#endif
