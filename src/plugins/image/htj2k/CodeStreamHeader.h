#ifndef ZOL_HTJ2K_CODESTREAMHEADER_H
#define ZOL_HTJ2K_CODESTREAMHEADER_H

#include <HTJ2K/OpenJPH.h>

#include <string>

namespace ZolFB {
namespace HTJ2K {

// What the decoder and the description take from a code stream's main header.
struct CodeStreamHeader
{
    ojph::ui32 width;      // component 0's reconstructed size
    ojph::ui32 height;
    ojph::ui32 components;
    ojph::ui32 bitDepth;   // of component 0
    bool isSigned;         // component 0 holds signed samples
    bool nonLinear;        // component 0 has a non-linear point transform
    ojph::ui64 tiles;      // tiles over the image
};

// Reads the main header at `input`'s position into `codestream`. A header
// OpenJPH would act on unchecked is refused first with an IOException: "HTJ2K:
// invalid image size header in jpeg2000 image" (SIZ), "HTJ2K: truncated
// jpeg2000 image" (the input ends in it), "HTJ2K: invalid main header in
// jpeg2000 image" (not made of marker segments), "HTJ2K: invalid coding header
// in jpeg2000 image" (COD, COC, QCD, QCC).
CodeStreamHeader readCodeStreamHeader(ojph::codestream& codestream, ojph::infile_base& input);

// Throws UnsupportedException "HTJ2K: unsupported size W x H of component C in "
// followed by `where` when a component's reconstructed size does not fit a
// frame buffer's sizes. Run before anything is allocated for the image.
void checkComponentSizes(ojph::codestream& codestream, const std::string& where);

} // namespace HTJ2K
} // namespace ZolFB

#endif
