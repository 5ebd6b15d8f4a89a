/*
 * Maps OpenImageIO's sample formats and EXIF orientation codes to the host's enumerations.
 * Describing and reading have separate tables because they can differ: double samples are
 * described as DOUBLE but delivered as FLOAT.
 */
#include "OiioTypes.h"

namespace ZolFB {

FrameBuffer::DataType describedType(OIIO::TypeDesc type)
{
    switch (type.basetype)
    {
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16: return FrameBuffer::USHORT;
    case OIIO::TypeDesc::UINT32:
    case OIIO::TypeDesc::INT32: return FrameBuffer::UINT;
    case OIIO::TypeDesc::HALF: return FrameBuffer::HALF;
    case OIIO::TypeDesc::FLOAT: return FrameBuffer::FLOAT;
    case OIIO::TypeDesc::DOUBLE: return FrameBuffer::DOUBLE;
    default: return FrameBuffer::UCHAR;
    }
}

// Matched types are listed one by one because describedType answers UCHAR for whatever it does not
// know, which would hide a missing match. A 64-bit integer channel after a HALF one therefore
// yields HALF.
FrameBuffer::DataType channelType(OIIO::TypeDesc type, FrameBuffer::DataType previous)
{
    switch (type.basetype)
    {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8:
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16:
    case OIIO::TypeDesc::UINT32:
    case OIIO::TypeDesc::INT32:
    case OIIO::TypeDesc::HALF:
    case OIIO::TypeDesc::FLOAT:
    case OIIO::TypeDesc::DOUBLE: return describedType(type);
    default: return previous;
    }
}

// Both halves of a row must have the same sample size, as the library writes straight into the
// buffer's memory.
ReadFormat readFormat(OIIO::TypeDesc type)
{
    // Signed and wider samples are converted by OpenImageIO into the
    // unsigned type of the buffer, never delivered in their own width.
    switch (type.basetype)
    {
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16: return {FrameBuffer::USHORT, OIIO::TypeDesc::UINT16};
    case OIIO::TypeDesc::UINT32:
    case OIIO::TypeDesc::INT32:
    case OIIO::TypeDesc::UINT64:
    case OIIO::TypeDesc::INT64: return {FrameBuffer::UINT, OIIO::TypeDesc::UINT32};
    case OIIO::TypeDesc::HALF: return {FrameBuffer::HALF, OIIO::TypeDesc::HALF};
    case OIIO::TypeDesc::FLOAT:
    case OIIO::TypeDesc::DOUBLE: return {FrameBuffer::FLOAT, OIIO::TypeDesc::FLOAT};
    default: return {FrameBuffer::UCHAR, OIIO::TypeDesc::UINT8};
    }
}

// Codes are grouped by the corner that holds the first stored pixel, so 6 joins 2 at the top
// right. The swap of rows and columns in codes 5 to 8 is not expressed. Code 5 and values outside
// 1 to 8 count as top left.
FrameBuffer::Orientation orientationOf(int code)
{
    switch (code)
    {
    case 2:
    case 6: return FrameBuffer::TOPRIGHT;
    case 3:
    case 7: return FrameBuffer::BOTTOMRIGHT;
    case 4:
    case 8: return FrameBuffer::NATURAL;
    default: return FrameBuffer::TOPLEFT;
    }
}

} // namespace ZolFB
