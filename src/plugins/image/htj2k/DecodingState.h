#ifndef ZOL_HTJ2K_DECODINGSTATE_H
#define ZOL_HTJ2K_DECODINGSTATE_H

#include "ImageGrid.h"

#include <HTJ2K/OpenJPH.h>

#include <vector>

namespace ZolFB {
namespace HTJ2K {

// How the COD segment divides every component for coding, which is what
// OpenJPH sizes its decoding state by (it takes no COC segment).
struct CodingLayout
{
    ojph::ui32 levels = 0; // decomposition levels
    // Code-block width and height as powers of 2.
    ojph::ui32 blockWidthLog2 = 6;
    ojph::ui32 blockHeightLog2 = 6;
    // Precinct width and height per resolution (0 the lowest) as powers of 2;
    // empty: the largest (2^15) at every resolution.
    std::vector<ojph::ui32> precinctWidthLog2;
    std::vector<ojph::ui32> precinctHeightLog2;

    // Resolution `r`'s precinct width and height as powers of 2.
    ojph::ui32 precinctWidthLog2At(int r) const
    {
        return precinctWidthLog2.empty() ? 15 : precinctWidthLog2[size_t(r)];
    }
    ojph::ui32 precinctHeightLog2At(int r) const
    {
        return precinctHeightLog2.empty() ? 15 : precinctHeightLog2[size_t(r)];
    }
};

// The address space OpenJPH 0.9.0 takes for its decoding state, allocated at
// once before decoding, with half again to spare: for every tile and
// component, each sub-band's row of code-block buffers (nominal code blocks,
// lines padded to 8 samples, however small the tile), a header per code
// block, precincts and lines; and one scratch for the tag trees of the
// largest precinct measured in code blocks (up to 358 MB). A short, wide
// image with tall code blocks, or many small tiles, make it many times the
// image's own size.
ojph::ui64 decodingStateBytes(const ImageGrid& grid, const CodingLayout& layout);

} // namespace HTJ2K
} // namespace ZolFB

#endif
