#ifndef ZOL_HTJ2K_TILEPARTS_H
#define ZOL_HTJ2K_TILEPARTS_H

#include <HTJ2K/OpenJPH.h>

namespace ZolFB {
namespace HTJ2K {

enum class TilePartCheck
{
    Complete,
    // A tile part is shorter than its SOT segment's length (Psot) says:
    // OpenJPH decodes the missing data of a cut stream as zeros without a word.
    Truncated,
    // A tile part names a tile the image does not have: OpenJPH can loop
    // forever over such data.
    UnknownTile,
    // A tile of the image has no tile part: OpenJPH decodes it as zeros.
    MissingTile,
};

// Walks the tile parts of the code stream that starts at `start` in `input`,
// whose image has `tiles` tiles and whose main header has been checked
// (scanMainHeader). A tile part of length 0 runs to the end. The input's
// position is restored.
TilePartCheck checkTileParts(ojph::infile_base& input, ojph::si64 start, ojph::ui64 tiles);

} // namespace HTJ2K
} // namespace ZolFB

#endif
