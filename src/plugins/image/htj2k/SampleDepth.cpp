/*
 * Maps a bit depth to its storage: 10-bit samples shift left by 6, so 1023 becomes 65472.
 */
#include "SampleDepth.h"

namespace ZolFB {
namespace HTJ2K {

SampleDepth sampleDepth(unsigned int bitDepth)
{
    switch (bitDepth)
    {
        case 8: return {1, 0, true};
        case 10: return {2, 6, true};
        case 12: return {2, 4, true};
        case 16: return {2, 0, true};
        default: return {2, 0, false};
    }
}

} // namespace HTJ2K
} // namespace ZolFB
