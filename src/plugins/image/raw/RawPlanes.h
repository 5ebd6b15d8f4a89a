#ifndef RAW_RAWPLANES_H
#define RAW_RAWPLANES_H

#include "RawProcessor.h"

#include <ZolFB/FrameBuffer.h>

namespace ZolFB {

// The developed image of `raw` as three 16-bit planes "R", "G", "B" of `fb`.
// LibRaw's layout decides the copy: three colours split into the planes, one
// colour copied into all three, 8-bit samples widened to 16 bits; any other
// layout is refused.
void copyPlanes(RawProcessor& raw, FrameBuffer& fb);

} // namespace ZolFB

#endif
