#ifndef ZOL_HTJ2K_MAINHEADERSCAN_H
#define ZOL_HTJ2K_MAINHEADERSCAN_H

#include <HTJ2K/OpenJPH.h>

namespace ZolFB {
namespace HTJ2K {

// What the decoder reads from a code stream's main header itself, before
// OpenJPH does: OpenJPH keeps no NLT segment, and it acts on the SIZ, COD and
// QCD fields without checking them (dividing by zero, asserting, or freeing
// memory it never allocated once it has failed).
struct MainHeaderScan
{
    // The header could not be followed to the first tile part: the input
    // ended (`truncated`) or a marker or segment length is not one.
    bool unfinished = false;
    bool truncated = false;
    // The SIZ segment breaks the standard's rules: sizes and offsets that
    // leave no image or no tile, a length that does not match the component
    // count, sampling steps outside 1 to 255 or bit depths above 38.
    bool invalidSiz = false;
    // Tiles the SIZ segment lays over the image (when it is valid), 65537
    // for more than a stream can number.
    ojph::ui64 tiles = 0;
    // The coding and quantisation segments (COD, COC, QCD, QCC) break the
    // standard's rules, are missing, quantise fewer sub-bands than a
    // component's decomposition levels make, or ask for the colour transform
    // over components of different sampling.
    bool invalidCoding = false;
    // `component` has a non-linear point transform: an NLT segment of a type
    // other than 0 for that component, or else for all components.
    bool nonLinear = false;
};

// Scans the main header at `input`'s position, never reading beyond a
// segment's length or the input's end. The input's position is restored.
MainHeaderScan scanMainHeader(ojph::infile_base& input, ojph::ui32 component);

} // namespace HTJ2K
} // namespace ZolFB

#endif
