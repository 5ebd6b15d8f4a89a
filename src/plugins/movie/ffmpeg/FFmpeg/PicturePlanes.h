#ifndef FFMPEG_PICTUREPLANES_H
#define FFMPEG_PICTUREPLANES_H

#include <ZolFB/FrameBuffer.h>
#include <memory>

namespace ZolMovie {
namespace FFmpeg {

// The planes "Y", "U", "V" (and "A" with `alpha`) of a planar YUV picture:
// rows of `lumaLineSize` and `chromaLineSize` bytes, chroma planes subsampled
// by the given factors, and extra rows up to a multiple of eight so that
// vector code may write whole blocks.
std::unique_ptr<ZolFB::FrameBuffer> configureYUVPlanes(ZolFB::FrameBuffer::DataType type, int width, int height,
                                                       int lumaLineSize, int chromaLineSize, int chromaFactorX,
                                                       int chromaFactorY, bool alpha,
                                                       ZolFB::FrameBuffer::Orientation orientation);

// Every plane of `picture` turned a quarter turn: column c, row r moves to
// column h - 1 - r, row c.
std::unique_ptr<ZolFB::FrameBuffer> quarterTurn(const ZolFB::FrameBuffer& picture);

} // namespace FFmpeg
} // namespace ZolMovie

#endif
