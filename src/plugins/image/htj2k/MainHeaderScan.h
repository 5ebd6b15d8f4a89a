#ifndef ZOL_HTJ2K_MAINHEADERSCAN_H
#define ZOL_HTJ2K_MAINHEADERSCAN_H

#include "DecodingState.h"
#include "ImageGrid.h"

#include <HTJ2K/OpenJPH.h>

namespace ZolFB {
namespace HTJ2K {

// What a code stream's main header holds, read by our own bounded scan: the
// host takes the image's description from it and never runs OpenJPH on a
// stream's headers itself, and OpenJPH acts on the SIZ, COD and QCD fields
// without checking them (dividing by zero, asserting, or freeing memory it
// never allocated once it has failed).
struct MainHeaderScan
{
    // The header could not be followed to the first tile part: the input
    // ended (`truncated`) or a marker or segment length is not one.
    bool unfinished = false;
    bool truncated = false;
    // The SIZ segment is missing, not first, or breaks the standard's rules
    // (readImageGrid).
    bool invalidSiz = false;
    // The image as the SIZ segment lays it out (when it is valid).
    ImageGrid grid;
    // The coding and quantisation segments (COD, COC, QCD, QCC) break the
    // standard's rules, are missing, quantise fewer sub-bands than COD's
    // decomposition levels make (OpenJPH decodes every component with
    // COD's), ask for the colour transform over components of different
    // sampling, or quantise the irreversible transform's sub-bands other
    // than by expounded steps (OpenJPH asserts).
    bool invalidCoding = false;
    // A component is quantised with derived steps, which OpenJPH does not decode.
    bool derivedQuantisation = false;
    // A coding option OpenJPH skips without a word, decoding a wrong image:
    // a COC segment whose coding differs from COD's in what decoding uses
    // (levels, code-block sizes and style, transform, precinct sizes), or an
    // RGN, POC or PPM segment.
    bool unsupportedCoding = false;
    // The COD segment's code blocks and precincts (when it is valid).
    CodingLayout coding;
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
