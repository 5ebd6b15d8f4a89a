#ifndef OIIO_OIIOTYPES_H
#define OIIO_OIIOTYPES_H

#include <ZolFB/FrameBuffer.h>

#include <OpenImageIO/imageio.h>

namespace ZolFB {

// The data type a description reports for samples of `type`.
FrameBuffer::DataType describedType(OIIO::TypeDesc type);

// A channel's type in the layer and view lists; `previous` for types the
// host has no match for.
FrameBuffer::DataType channelType(OIIO::TypeDesc type, FrameBuffer::DataType previous);

// What a read delivers: the buffer's data type and the format OpenImageIO
// converts the samples to (always one the buffer type holds).
struct ReadFormat
{
    FrameBuffer::DataType bufferType;
    OIIO::TypeDesc format;
};
ReadFormat readFormat(OIIO::TypeDesc type);

// The host orientation of an image with the EXIF orientation code `code`.
FrameBuffer::Orientation orientationOf(int code);

} // namespace ZolFB

#endif
