#include "TileParts.h"

#include "MarkerReader.h"

#include <algorithm>
#include <vector>

namespace ZolFB {
namespace HTJ2K {

TileParts checkTileParts(ojph::infile_base& input, ojph::si64 start, ojph::ui64 tiles)
{
    MarkerReader reader(input, start);
    if (!reader.walkMainHeader([&](ojph::ui16, size_t length) { return reader.skip(length); }))
        return {TilePartCheck::Truncated, 0};
    if (tiles > 65536) return {TilePartCheck::MissingTile, 0};
    std::vector<bool> seen(tiles, false);
    const auto allSeen = [&](ojph::si64 end) {
        const bool all = std::find(seen.begin(), seen.end(), false) == seen.end();
        return TileParts{all ? TilePartCheck::Complete : TilePartCheck::MissingTile, end};
    };
    ojph::si64 tilePart = input.tell() - 2; // the SOT marker
    for (;;)
    {
        // After the SOT marker: Lsot (16 bits), Isot (16), Psot (32) counted
        // from the SOT marker's first byte, TPsot (8), TNsot (8), then the
        // rest of the tile-part header and the data.
        ojph::ui16 length = 0;
        ojph::ui16 tile = 0;
        ojph::ui32 tilePartLength = 0;
        ojph::ui8 partNumbers[2];
        if (!reader.read16(length) || !reader.read16(tile) || !reader.read32(tilePartLength) ||
            !reader.read(partNumbers, 2))
            return {TilePartCheck::Truncated, 0};
        if (length != 10) return {TilePartCheck::Invalid, 0};
        if (tile >= tiles) return {TilePartCheck::UnknownTile, 0};
        seen[tile] = true;
        if (tilePartLength == 0) // runs to the end of the stream
        {
            input.seek(0, ojph::infile_base::OJPH_SEEK_END);
            return allSeen(input.tell());
        }
        if (tilePartLength < 14 || !reader.skip(tilePartLength - 12)) return {TilePartCheck::Truncated, 0};
        tilePart += tilePartLength;
        ojph::ui16 marker = 0;
        // The stream may end after a whole tile part without EOC.
        if (!reader.read16(marker) || marker != MarkerReader::startOfTilePart) return allSeen(tilePart);
    }
}

} // namespace HTJ2K
} // namespace ZolFB
