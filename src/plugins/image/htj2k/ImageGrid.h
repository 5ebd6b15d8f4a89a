#ifndef ZOL_HTJ2K_IMAGEGRID_H
#define ZOL_HTJ2K_IMAGEGRID_H

#include <HTJ2K/OpenJPH.h>

#include <vector>

namespace ZolFB {
namespace HTJ2K {

// The image, its tiles and its components on the code stream's reference
// grid, as the SIZ segment lays them out.
struct ImageGrid
{
    struct Component
    {
        ojph::ui32 bitDepth;
        bool isSigned;
        ojph::ui32 xStep; // sampling steps on the reference grid
        ojph::ui32 yStep;
    };

    ojph::ui32 right = 0;  // Xsiz, Ysiz: the image's far edges
    ojph::ui32 bottom = 0;
    ojph::ui32 left = 0;   // XOsiz, YOsiz: its near edges
    ojph::ui32 top = 0;
    ojph::ui32 tileWidth = 0;
    ojph::ui32 tileHeight = 0;
    ojph::ui32 tileLeft = 0;
    ojph::ui32 tileTop = 0;
    std::vector<Component> components;

    // Component c's reconstructed size.
    ojph::ui32 componentWidth(size_t c) const;
    ojph::ui32 componentHeight(size_t c) const;

    // Tiles over the image; more than a stream can number (65536) count as 65537.
    ojph::ui64 tiles() const;

    // The fewest bytes a code stream of this image holds: SOC and the SIZ
    // segment, a tile-part header and data marker (14 bytes) per tile, and
    // at least one byte (an empty packet) per precinct of every component's
    // full resolution, counted with the largest precincts there are (2^15
    // samples square), which tiling only splits further. So a stream that
    // holds fewer bytes is damaged, whatever its coding segments say, and the
    // samples a stream can declare stay in proportion to its bytes.
    ojph::ui64 leastStreamBytes() const;
};

// Reads the body of a SIZ segment (Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz,
// YTsiz, XTOsiz, YTOsiz, Csiz, then Ssiz, XRsiz, YRsiz per component) into
// `grid`. False when it breaks the standard's rules: sizes and offsets that
// leave no image or no tile, a length that does not match the component count,
// sampling steps of 0 or bit depths above 38.
bool readImageGrid(const std::vector<ojph::ui8>& body, ImageGrid& grid);

} // namespace HTJ2K
} // namespace ZolFB

#endif
