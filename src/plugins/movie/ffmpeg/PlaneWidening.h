#ifndef MOVIEFFMPEG_PLANEWIDENING_H
#define MOVIEFFMPEG_PLANEWIDENING_H

extern "C" {
#include <libavutil/frame.h>
}

namespace ZolMovie {
namespace FFmpeg {

// Widens planar little-endian YUV of 9 to 15 bits into the 16-bit planar
// format of the same sampling, each sample v of depth d becoming v << (16 - d),
// as libswscale does. False, touching nothing, for any other pair of formats
// (alpha planes included: libswscale scales those otherwise).
bool widenPlanes(const AVFrame* source, AVFrame* target, int width, int height);

} // namespace FFmpeg
} // namespace ZolMovie

#endif
