#include "MainHeaderScan.h"

#include "MarkerReader.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ZolFB {
namespace HTJ2K {

namespace {

constexpr ojph::ui16 imageAndTileSize = 0xFF51;
constexpr ojph::ui16 codingStyle = 0xFF52;
constexpr ojph::ui16 componentCodingStyle = 0xFF53;
constexpr ojph::ui16 quantization = 0xFF5C;
constexpr ojph::ui16 componentQuantization = 0xFF5D;
constexpr ojph::ui16 nonLinearTransform = 0xFF76;
constexpr ojph::ui16 allComponents = 0xFFFF;

using Body = std::vector<ojph::ui8>;

ojph::ui32 bigEndian(const Body& bytes, size_t at, int count)
{
    ojph::ui32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz, then
// Ssiz, XRsiz, YRsiz per component.
bool validSiz(const Body& body)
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

// Columns times rows of tiles over the image of a valid SIZ segment; more
// than a stream can number (65536) count as 65537 either way.
ojph::ui64 tileCount(const Body& body)
{
    const ojph::ui64 most = 65537;
    const auto across = [&](size_t size, size_t tileSize, size_t tileOrigin) {
        const ojph::ui64 extent = bigEndian(body, size, 4) - ojph::ui64(bigEndian(body, tileOrigin, 4));
        const ojph::ui64 step = bigEndian(body, tileSize, 4);
        return std::min((extent + step - 1) / step, most);
    };
    return std::min(across(2, 18, 26) * across(6, 22, 30), most);
}

// Decomposition levels of a COD segment (`withProgression`, which also gives
// whether it asks for the colour transform) or of a COC segment's part from
// `at`, its style byte, to the end; -1 when it breaks the rules.
int decompositionLevels(const Body& body, size_t at, bool withProgression, bool* colourTransform = nullptr)
{
    const size_t fixed = withProgression ? 4 : 0; // progression, layers, colour transform
    if (body.size() < at + 1 + fixed + 5) return -1;
    const bool precincts = body[at] & 1;
    size_t p = at + 1;
    if (withProgression)
    {
        if (body[p] > 4 || bigEndian(body, p + 1, 2) == 0 || body[p + 3] > 1) return -1;
        if (colourTransform) *colourTransform = body[p + 3] == 1;
        p += 4;
    }
    const int levels = body[p];
    const int blockWidth = body[p + 1], blockHeight = body[p + 2], transform = body[p + 4];
    if (levels > 32 || blockWidth > 8 || blockHeight > 8 || blockWidth + blockHeight > 8 || transform > 1) return -1;
    const size_t expected = p + 5 + (precincts ? size_t(levels) + 1 : 0);
    return body.size() == expected ? levels : -1;
}

constexpr int everySubband = 1 << 30;

// Sub-bands a QCD or QCC segment's quantisation part quantises, starting at
// `at` with its style byte; "derived" quantisation covers them all
// (`everySubband`). -1 when it breaks the rules.
int quantisedSubbands(const Body& body, size_t at)
{
    if (body.size() <= at) return -1;
    const size_t values = body.size() - at - 1;
    switch (body[at] & 0x1F)
    {
    case 0: return values > 0 ? int(values) : -1;
    case 1: return values == 2 ? everySubband : -1;
    case 2: return values > 0 && values % 2 == 0 ? int(values / 2) : -1;
    default: return -1;
    }
}

// The main header's coding and quantisation, default and per component.
struct Coding
{
    ojph::ui32 components = 0;
    // Sampling steps of the first three components, the colour transform's.
    std::vector<ojph::ui16> firstSamplings;
    bool colourTransform = false;
    int levels = -1, subbands = -1;
    std::map<ojph::ui32, int> componentLevels, componentSubbands;
    bool invalid = false;

    // A COC or QCC segment's component index: one byte below 257 components.
    bool componentOf(const Body& body, ojph::ui32& component, size_t& next) const
    {
        next = components < 257 ? 1 : 2;
        if (components == 0 || body.size() < next) return false;
        component = bigEndian(body, 0, int(next));
        return component < components;
    }

    void add(ojph::ui16 marker, const Body& body)
    {
        ojph::ui32 component = 0;
        size_t at = 0;
        int value = -1;
        switch (marker)
        {
        case codingStyle: value = levels = decompositionLevels(body, 0, true, &colourTransform); break;
        case quantization: value = subbands = quantisedSubbands(body, 0); break;
        case componentCodingStyle:
            if (componentOf(body, component, at)) value = componentLevels[component] = decompositionLevels(body, at, false);
            break;
        case componentQuantization:
            if (componentOf(body, component, at)) value = componentSubbands[component] = quantisedSubbands(body, at);
            break;
        default: return;
        }
        if (value < 0) invalid = true;
    }

    // Every component's quantisation covers its 3 sub-bands a level plus the lowest.
    bool valid() const
    {
        if (invalid || levels < 0 || subbands < 0) return false;
        // The colour transform mixes three components sample by sample.
        if (colourTransform && (firstSamplings.size() < 3 || firstSamplings[1] != firstSamplings[0] ||
                                firstSamplings[2] != firstSamplings[0]))
            return false;
        for (ojph::ui32 c = 0; c < components; ++c)
        {
            const auto l = componentLevels.find(c);
            const auto q = componentSubbands.find(c);
            const int componentLevelCount = l != componentLevels.end() ? l->second : levels;
            const int componentSubbandCount = q != componentSubbands.end() ? q->second : subbands;
            if (componentSubbandCount < 3 * componentLevelCount + 1) return false;
        }
        return true;
    }
};

} // namespace

MainHeaderScan scanMainHeader(ojph::infile_base& input, ojph::ui32 component)
{
    MarkerReader reader(input, input.tell());
    MainHeaderScan scan;
    Coding coding;
    int forAll = 0;
    int forComponent = -1;
    const bool finished = reader.walkMainHeader([&](ojph::ui16 marker, size_t length) {
        if (marker == imageAndTileSize || marker == codingStyle || marker == componentCodingStyle ||
            marker == quantization || marker == componentQuantization)
        {
            Body body(length);
            if (!reader.read(body.data(), length)) return false;
            if (marker != imageAndTileSize)
            {
                coding.add(marker, body);
                return true;
            }
            scan.invalidSiz = !validSiz(body);
            coding.components = scan.invalidSiz ? 0 : bigEndian(body, 34, 2);
            for (ojph::ui32 c = 0; c < coding.components && c < 3; ++c)
                coding.firstSamplings.push_back(ojph::ui16(bigEndian(body, 37 + 3 * c, 2)));
            if (!scan.invalidSiz) scan.tiles = tileCount(body);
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
    scan.unfinished = !finished;
    scan.truncated = !finished && reader.ended();
    scan.invalidCoding = finished && !coding.valid();
    scan.nonLinear = (forComponent >= 0 ? forComponent : forAll) != 0;
    return scan;
}

} // namespace HTJ2K
} // namespace ZolFB
