#ifndef ZOL_HTJ2K_MAINHEADERSCAN_H
#define ZOL_HTJ2K_MAINHEADERSCAN_H

#include "OpenJPH.h"

namespace ZolFB {

// What the decoder reads from a code stream's main header itself, before
// OpenJPH does: OpenJPH keeps no NLT segment, and it divides by and loops over
// the SIZ segment's fields without checking them.
struct MainHeaderScan
{
    // The SIZ segment breaks the standard's rules: sizes and offsets that
    // leave no image or no tile, a length that does not match the component
    // count, sampling steps outside 1 to 255 or bit depths above 38.
    bool invalidSiz = false;
    // `component` has a non-linear point transform: an NLT segment of a type
    // other than 0 for that component, or else for all components.
    bool nonLinear = false;
};

// Scans the main header at `input`'s position, never reading beyond a
// segment's length or the input's end; what it cannot follow is left for
// OpenJPH to report. The input's position is restored.
MainHeaderScan scanMainHeader(ojph::infile_base& input, ojph::ui32 component);

} // namespace ZolFB

#endif
