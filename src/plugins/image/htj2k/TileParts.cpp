#include "TileParts.h"

#include "MarkerReader.h"

#include <algorithm>
#include <vector>

namespace ZolFB {
namespace HTJ2K {

TilePartCheck checkTileParts(ojph::infile_base& input, ojph::si64 start, ojph::ui64 tiles)
{
    MarkerReader reader(input, start);
    if (!reader.walkMainHeader([&](ojph::ui16, size_t length) { return reader.skip(length); }))
        return TilePartCheck::Truncated;
    if (tiles > 65536) return TilePartCheck::MissingTile;
    std::vector<bool> seen(tiles, false);
    const auto allSeen = [&] {
        return std::find(seen.begin(), seen.end(), false) == seen.end() ? TilePartCheck::Complete
                                                                        : TilePartCheck::MissingTile;
    };
    for (;;)
    {
        // After the SOT marker: Lsot (16 bits), Isot (16), Psot (32) counted
        // from the SOT marker's first byte, then TPsot, TNsot and the data.
        ojph::ui16 length = 0;
        ojph::ui16 tile = 0;
        ojph::ui32 tilePartLength = 0;
        if (!reader.read16(length) || !reader.read16(tile) || !reader.read32(tilePartLength))
            return TilePartCheck::Truncated;
        if (tile >= tiles) return TilePartCheck::UnknownTile;
        seen[tile] = true;
        if (tilePartLength == 0) return allSeen(); // runs to the end of the stream
        if (tilePartLength < 12 || !reader.skip(tilePartLength - 10)) return TilePartCheck::Truncated;
        ojph::ui16 marker = 0;
        // The stream may end after a whole tile part without EOC.
        if (!reader.read16(marker) || marker != MarkerReader::startOfTilePart) return allSeen();
    }
}

} // namespace HTJ2K
} // namespace ZolFB
