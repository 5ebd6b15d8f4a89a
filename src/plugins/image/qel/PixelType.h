#ifndef QELIMAGE_PIXELTYPE_H
#define QELIMAGE_PIXELTYPE_H

#include <Qel/Format.h>
#include <ZolFB/FrameBuffer.h>

namespace ZolFB {
namespace QelImage {

// The value type of a plane's "pixels" property: the type whose values the
// plane's memory holds, so that files of the other byte order swap them
// right. False for a data type that holds no pixels (UNSET and beyond).
inline bool pixelType(int dataType, Qel::DataType& type)
{
    switch (dataType)
    {
    case FrameBuffer::BIT:
    case FrameBuffer::UCHAR: type = Qel::Byte; return true;
    case FrameBuffer::USHORT: type = Qel::Short; return true;
    case FrameBuffer::HALF: type = Qel::Half; return true;
    case FrameBuffer::FLOAT: type = Qel::Float; return true;
    case FrameBuffer::DOUBLE: type = Qel::Double; return true;
    case FrameBuffer::UINT:
    case FrameBuffer::PACKED_R10_G10_B10_X2:
    case FrameBuffer::PACKED_X2_B10_G10_R10:
    case FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8:
    case FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8: type = Qel::Int; return true;
    default: return false;
    }
}

} // namespace QelImage
} // namespace ZolFB

#endif
