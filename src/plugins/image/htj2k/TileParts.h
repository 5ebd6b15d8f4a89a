#ifndef ZOL_HTJ2K_TILEPARTS_H
#define ZOL_HTJ2K_TILEPARTS_H

#include <HTJ2K/OpenJPH.h>

namespace ZolFB {
namespace HTJ2K {

enum class TilePartCheck
{
    Complete,
    // A tile part is shorter than its SOT segment's length (Psot) says, or
    // the stream ends inside an SOT segment: OpenJPH decodes the missing data
    // of a cut stream as zeros without a word.
    Truncated,
    // An SOT segment's own length (Lsot) is not 10, or a tile-part header
    // is not made of marker segments ending in SOD within its tile part.
    Invalid,
    // A tile part names a tile the image does not have: OpenJPH can loop
    // forever over such data.
    UnknownTile,
    // A tile of the image has no tile part: OpenJPH decodes it as zeros.
    MissingTile,
    // A tile-part header holds a COD, COC, QCD, QCC, RGN, POC or PPT
    // segment: OpenJPH skips them and decodes a wrong image without a word.
    Unsupported,
};

struct TileParts
{
    TilePartCheck check;
    // Where the last whole tile part ends. Whatever follows it other than
    // another tile part is not the image's: OpenJPH would search it for
    // markers and can loop forever over what it finds.
    ojph::si64 end;
};

// Walks the tile parts of the code stream that starts at `start` in `input`,
// whose image has `tiles` tiles and whose main header has been checked
// (scanMainHeader), and the marker segments of each tile-part header. A tile
// part of length 0 runs to the end. The input's position is restored.
TileParts checkTileParts(ojph::infile_base& input, ojph::si64 start, ojph::ui64 tiles);

} // namespace HTJ2K
} // namespace ZolFB

#endif
