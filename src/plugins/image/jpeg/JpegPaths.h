#ifndef JPEG_JPEGPATHS_H
#define JPEG_JPEGPATHS_H

#include "JpegDecoder.h"

#include <ZolFB/FrameBuffer.h>

namespace ZolFB {
namespace JPEG {

// How a file is read into a frame buffer.
enum class Path
{
    Plain,    // the library's output components, last row first
    RGBA,     // RGB with alpha 255, last row first
    PlanarYUV // planes Y, U, V of raw data at their coded sizes, top row first
};

// The path for a file whose header is read; `planarWanted` and `rgbaWanted`
// are the plug-in's storage format. Sets the decompressor up for it.
Path choosePath(jpeg_decompress_struct& info, bool planarWanted, bool rgbaWanted);

// The channel count the path gives.
int channelsOf(Path path, const jpeg_decompress_struct& info);

// Decompresses into `fb` along the path (decompression started here).
void readPixels(Decoder& decoder, Path path, FrameBuffer& fb);

} // namespace JPEG
} // namespace ZolFB

#endif
