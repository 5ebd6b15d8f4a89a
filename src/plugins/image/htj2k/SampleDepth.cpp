#include "SampleDepth.h"

namespace ZolFB {
namespace HTJ2K {

SampleDepth sampleDepth(unsigned int bitDepth)
{
    switch (bitDepth)
    {
        case 8: return {FrameBuffer::UCHAR, 0, true};
        case 10: return {FrameBuffer::USHORT, 6, true};
        case 12: return {FrameBuffer::USHORT, 4, true};
        case 16: return {FrameBuffer::USHORT, 0, true};
        default: return {FrameBuffer::USHORT, 0, false};
    }
}

} // namespace HTJ2K
} // namespace ZolFB
