#include "MainHeaderScan.h"

#include "MarkerReader.h"

#include <vector>

namespace ZolFB {

namespace {

constexpr ojph::ui16 imageAndTileSize = 0xFF51;
constexpr ojph::ui16 nonLinearTransform = 0xFF76;
constexpr ojph::ui16 allComponents = 0xFFFF;

ojph::ui32 bigEndian(const std::vector<ojph::ui8>& bytes, size_t at, int count)
{
    ojph::ui32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz, then
// Ssiz, XRsiz, YRsiz per component.
bool validSiz(const std::vector<ojph::ui8>& body)
{
    if (body.size() < 36) return false;
    const ojph::ui64 width = bigEndian(body, 2, 4);
    const ojph::ui64 height = bigEndian(body, 6, 4);
    const ojph::ui64 x = bigEndian(body, 10, 4);
    const ojph::ui64 y = bigEndian(body, 14, 4);
    const ojph::ui64 tileWidth = bigEndian(body, 18, 4);
    const ojph::ui64 tileHeight = bigEndian(body, 22, 4);
    const ojph::ui64 tileX = bigEndian(body, 26, 4);
    const ojph::ui64 tileY = bigEndian(body, 30, 4);
    const ojph::ui32 components = bigEndian(body, 34, 2);
    if (width <= x || height <= y || tileWidth == 0 || tileHeight == 0 || tileX > x || tileY > y ||
        tileX + tileWidth <= x || tileY + tileHeight <= y)
        return false;
    if (components < 1 || components > 16384 || body.size() != 36 + 3 * size_t(components)) return false;
    for (size_t c = 0; c < components; ++c)
    {
        const ojph::ui8 depth = body[36 + 3 * c] & 0x7F; // bit depth - 1
        const ojph::ui8 xStep = body[37 + 3 * c];
        const ojph::ui8 yStep = body[38 + 3 * c];
        if (depth > 37 || xStep == 0 || yStep == 0) return false;
    }
    return true;
}

} // namespace

MainHeaderScan scanMainHeader(ojph::infile_base& input, ojph::ui32 component)
{
    MarkerReader reader(input, input.tell());
    MainHeaderScan scan;
    int forAll = 0;
    int forComponent = -1;
    reader.walkMainHeader([&](ojph::ui16 marker, size_t length) {
        if (marker == imageAndTileSize)
        {
            std::vector<ojph::ui8> body(length);
            if (!reader.read(body.data(), length)) return false;
            scan.invalidSiz = !validSiz(body);
            return !scan.invalidSiz;
        }
        if (marker != nonLinearTransform || length < 4) return reader.skip(length);
        // Cnlt (16 bits), BDnlt (8 bits), Tnlt (8 bits).
        ojph::ui8 fields[4];
        if (!reader.read(fields, 4)) return false;
        const ojph::ui16 target = ojph::ui16(fields[0] << 8 | fields[1]);
        if (target == allComponents)
            forAll = fields[3];
        else if (target == component)
            forComponent = fields[3];
        return reader.skip(length - 4);
    });
    scan.nonLinear = (forComponent >= 0 ? forComponent : forAll) != 0;
    return scan;
}

} // namespace ZolFB
