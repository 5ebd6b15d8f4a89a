#include "TileParts.h"

#include "MarkerReader.h"

#include <algorithm>
#include <vector>

namespace ZolFB {
namespace HTJ2K {

namespace {

constexpr ojph::ui16 startOfData = 0xFF93;

// Segments of a tile-part header that OpenJPH skips, decoding the tile as if
// they were not there.
bool skippedByOpenJPH(ojph::ui16 marker)
{
    switch (marker)
    {
    case 0xFF52: // COD
    case 0xFF53: // COC
    case 0xFF5C: // QCD
    case 0xFF5D: // QCC
    case 0xFF5E: // RGN
    case 0xFF5F: // POC
    case 0xFF61: // PPT
        return true;
    default: return false;
    }
}

// Walks the marker segments of a tile-part header, after its SOT segment, up
// to and including SOD, within the tile part's `rest` bytes (counted down).
TilePartCheck checkTilePartHeader(MarkerReader& reader, ojph::ui64& rest)
{
    for (;;)
    {
        ojph::ui16 marker = 0;
        ojph::ui16 length = 0;
        if (rest < 2) return TilePartCheck::Invalid;
        if (!reader.read16(marker)) return TilePartCheck::Truncated;
        rest -= 2;
        if (marker == startOfData) return TilePartCheck::Complete;
        if ((marker >> 8) != 0xFF || rest < 2) return TilePartCheck::Invalid;
        if (skippedByOpenJPH(marker)) return TilePartCheck::Unsupported;
        if (!reader.read16(length)) return TilePartCheck::Truncated;
        if (length < 2 || length > rest) return TilePartCheck::Invalid;
        if (!reader.skip(length - 2u)) return TilePartCheck::Truncated;
        rest -= length;
    }
}

} // namespace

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
        // A tile part of length 0 runs to the end of the stream.
        if (tilePartLength != 0 && tilePartLength < 14) return {TilePartCheck::Truncated, 0};
        ojph::ui64 rest = tilePartLength == 0 ? ~ojph::ui64(0) : tilePartLength - 12;
        const TilePartCheck header = checkTilePartHeader(reader, rest);
        if (header != TilePartCheck::Complete) return {header, 0};
        if (tilePartLength == 0)
        {
            input.seek(0, ojph::infile_base::OJPH_SEEK_END);
            return allSeen(input.tell());
        }
        if (!reader.skip(rest)) return {TilePartCheck::Truncated, 0};
        tilePart += tilePartLength;
        ojph::ui16 marker = 0;
        // The stream may end after a whole tile part without EOC.
        if (!reader.read16(marker) || marker != MarkerReader::startOfTilePart) return allSeen(tilePart);
    }
}

} // namespace HTJ2K
} // namespace ZolFB
