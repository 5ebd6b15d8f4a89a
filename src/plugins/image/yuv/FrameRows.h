#ifndef ZOL_YUV_FRAMEROWS_H
#define ZOL_YUV_FRAMEROWS_H

#include <ZolFB/FrameBuffer.h>

#include <cstdio>
#include <string>

namespace ZolFB {
namespace YUV {

// Fills the Y, U and V planes of `fb` (shaped for the frame) from the rows of
// U Y V Y samples in `file`. A file that ends before the last row throws
// ZolFB::IOException "YUV: can't open file: " and `path`: its size was taken
// before it was opened, and rows never read must not be handed on.
void readFrameRows(std::FILE* file, FrameBuffer& fb, const std::string& path);

} // namespace YUV
} // namespace ZolFB

#endif
