#ifndef TARGA_TGAORIENTATION_H
#define TARGA_TGAORIENTATION_H

#include <ZolFB/FrameBuffer.h>

#include <cstdint>

namespace ZolFB {
namespace Targa {

// Descriptor bits 4-5 name the corner of the first pixel: 0 bottom-left,
// 1 bottom-right, 2 top-left, 3 top-right. The file's pixels are kept in file
// order, so the buffer's orientation names the same corner.
inline FrameBuffer::Orientation orientationOf(uint8_t descriptor)
{
    static const FrameBuffer::Orientation byOrigin[4] = {FrameBuffer::NATURAL, FrameBuffer::BOTTOMRIGHT,
                                                         FrameBuffer::TOPLEFT, FrameBuffer::TOPRIGHT};
    return byOrigin[(descriptor >> 4) & 3];
}

// The descriptor's origin bits (already in place) for a buffer written in memory order.
inline uint8_t originBits(FrameBuffer::Orientation orientation)
{
    switch (orientation)
    {
    case FrameBuffer::BOTTOMRIGHT: return 1 << 4;
    case FrameBuffer::TOPLEFT: return 2 << 4;
    case FrameBuffer::TOPRIGHT: return 3 << 4;
    default: return 0;
    }
}

} // namespace Targa
} // namespace ZolFB

#endif
