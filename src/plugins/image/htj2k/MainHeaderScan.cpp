#include "MainHeaderScan.h"

#include "MarkerReader.h"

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
constexpr ojph::ui16 regionOfInterest = 0xFF5E;
constexpr ojph::ui16 progressionOrderChange = 0xFF5F;
constexpr ojph::ui16 packedPacketHeaders = 0xFF60;
constexpr ojph::ui16 nonLinearTransform = 0xFF76;
constexpr ojph::ui16 allComponents = 0xFFFF;

// Quantisation styles (the low five bits of Sqcd and Sqcc).
constexpr int noQuantisation = 0;
constexpr int derivedSteps = 1;
constexpr int expoundedSteps = 2;

using Body = std::vector<ojph::ui8>;

ojph::ui32 bigEndian(const Body& bytes, size_t at, int count)
{
    ojph::ui32 value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// A COD segment's coding style, or a COC segment's part from its style byte
// on (`withProgression` false: no progression, layers or colour transform).
struct CodingStyle
{
    int levels = -1; // decomposition levels; -1 when the segment breaks the rules
    bool colourTransform = false;
    bool irreversible = false;
    int blockStyle = 0; // the code-block style byte
    CodingLayout layout;

    // The same decoding of a component: what a COC segment may repeat of COD.
    bool decodesAs(const CodingStyle& other) const
    {
        if (levels != other.levels || irreversible != other.irreversible || blockStyle != other.blockStyle ||
            layout.blockWidthLog2 != other.layout.blockWidthLog2 ||
            layout.blockHeightLog2 != other.layout.blockHeightLog2)
            return false;
        for (int r = 0; r <= levels; ++r)
            if (layout.precinctWidthLog2At(r) != other.layout.precinctWidthLog2At(r) ||
                layout.precinctHeightLog2At(r) != other.layout.precinctHeightLog2At(r))
                return false;
        return true;
    }
};

CodingStyle codingStyleOf(const Body& body, size_t at, bool withProgression)
{
    CodingStyle style;
    const size_t fixed = withProgression ? 4 : 0; // progression, layers, colour transform
    if (body.size() < at + 1 + fixed + 5) return style;
    const bool precincts = body[at] & 1;
    size_t p = at + 1;
    if (withProgression)
    {
        if (body[p] > 4 || bigEndian(body, p + 1, 2) == 0 || body[p + 3] > 1) return style;
        style.colourTransform = body[p + 3] == 1;
        p += 4;
    }
    const int levels = body[p];
    const int blockWidth = body[p + 1], blockHeight = body[p + 2], transform = body[p + 4];
    if (levels > 32 || blockWidth > 8 || blockHeight > 8 || blockWidth + blockHeight > 8 || transform > 1) return style;
    style.irreversible = transform == 0;
    style.blockStyle = body[p + 3];
    const size_t expected = p + 5 + (precincts ? size_t(levels) + 1 : 0);
    if (body.size() != expected) return style;
    style.layout.levels = ojph::ui32(levels);
    style.layout.blockWidthLog2 = ojph::ui32(blockWidth + 2);
    style.layout.blockHeightLog2 = ojph::ui32(blockHeight + 2);
    for (size_t r = 0; precincts && r <= size_t(levels); ++r)
    {
        // Precincts of 1 x 1 are for the lowest resolution only.
        const ojph::ui8 sizes = body[p + 5 + r];
        if (r > 0 && ((sizes & 0x0F) == 0 || (sizes >> 4) == 0)) return style;
        style.layout.precinctWidthLog2.push_back(sizes & 0x0F);
        style.layout.precinctHeightLog2.push_back(sizes >> 4);
    }
    style.levels = levels;
    return style;
}

constexpr int everySubband = 1 << 30;

// A QCD or QCC segment's quantisation part, starting at `at` with its style
// byte: the style and the sub-bands it quantises ("derived" quantisation
// covers them all: `everySubband`); sub-bands -1 when it breaks the rules.
struct Quantisation
{
    int style = noQuantisation;
    int subbands = -1;
};

Quantisation quantisation(const Body& body, size_t at)
{
    if (body.size() <= at) return {};
    const size_t values = body.size() - at - 1;
    const int style = body[at] & 0x1F;
    switch (style)
    {
    case noQuantisation: return {style, values > 0 ? int(values) : -1};
    case derivedSteps: return {style, values == 2 ? everySubband : -1};
    case expoundedSteps: return {style, values > 0 && values % 2 == 0 ? int(values / 2) : -1};
    default: return {};
    }
}

// The main header's coding and quantisation, default and per component.
struct Coding
{
    ojph::ui32 components = 0;
    // Sampling steps of the first three components, the colour transform's.
    std::vector<ojph::ui32> firstSamplings;
    CodingStyle style;
    Quantisation quantised;
    std::map<ojph::ui32, CodingStyle> componentStyles;
    std::map<ojph::ui32, Quantisation> componentQuantised;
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
        case codingStyle: value = (style = codingStyleOf(body, 0, true)).levels; break;
        case quantization: value = (quantised = quantisation(body, 0)).subbands; break;
        case componentCodingStyle:
            if (componentOf(body, component, at))
                value = (componentStyles[component] = codingStyleOf(body, at, false)).levels;
            break;
        case componentQuantization:
            if (componentOf(body, component, at))
                value = (componentQuantised[component] = quantisation(body, at)).subbands;
            break;
        default: return;
        }
        if (value < 0) invalid = true;
    }

    Quantisation of(ojph::ui32 component) const
    {
        const auto q = componentQuantised.find(component);
        return q != componentQuantised.end() ? q->second : quantised;
    }

    // Every component's quantisation covers its 3 sub-bands a level plus the
    // lowest, with steps for the irreversible transform. OpenJPH decodes
    // every component as COD says, whatever COC says (differing() refuses
    // that).
    bool valid() const
    {
        if (invalid || style.levels < 0 || quantised.subbands < 0) return false;
        // The colour transform mixes three components sample by sample.
        if (style.colourTransform && (firstSamplings.size() < 3 || firstSamplings[1] != firstSamplings[0] ||
                                firstSamplings[2] != firstSamplings[0]))
            return false;
        for (ojph::ui32 c = 0; c < components; ++c)
        {
            const Quantisation q = of(c);
            if (q.subbands < 3 * style.levels + 1) return false;
            if (style.irreversible && q.style == noQuantisation) return false;
        }
        return true;
    }

    // A COC segment asks for a decoding other than COD's: OpenJPH skips COC
    // segments and would decode that component wrongly.
    bool differing() const
    {
        for (const auto& [component, componentStyle] : componentStyles)
            if (!componentStyle.decodesAs(style)) return true;
        return false;
    }

    bool derived() const
    {
        for (ojph::ui32 c = 0; c < components; ++c)
            if (of(c).style == derivedSteps) return true;
        return false;
    }
};

} // namespace

MainHeaderScan scanMainHeader(ojph::infile_base& input, ojph::ui32 component)
{
    MarkerReader reader(input, input.tell());
    MainHeaderScan scan;
    Coding coding;
    bool sizeRead = false;
    int forAll = 0;
    int forComponent = -1;
    const bool finished = reader.walkMainHeader([&](ojph::ui16 marker, size_t length) {
        // SIZ comes first and once.
        if ((marker == imageAndTileSize) == sizeRead)
        {
            scan.invalidSiz = true;
            return false;
        }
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
            sizeRead = true;
            scan.invalidSiz = !readImageGrid(body, scan.grid);
            if (scan.invalidSiz) return false;
            coding.components = ojph::ui32(scan.grid.components.size());
            for (ojph::ui32 c = 0; c < coding.components && c < 3; ++c)
                coding.firstSamplings.push_back(scan.grid.components[c].xStep << 8 | scan.grid.components[c].yStep);
            return true;
        }
        // OpenJPH skips these and would decode the image as if they were not there.
        if (marker == regionOfInterest || marker == progressionOrderChange || marker == packedPacketHeaders)
            scan.unsupportedCoding = true;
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
    scan.invalidSiz = scan.invalidSiz || (finished && !sizeRead);
    scan.unfinished = !finished;
    scan.truncated = !finished && reader.ended();
    scan.invalidCoding = finished && !scan.invalidSiz && !coding.valid();
    scan.derivedQuantisation = finished && coding.derived();
    scan.unsupportedCoding = finished && (scan.unsupportedCoding || coding.differing());
    scan.coding = coding.style.layout;
    scan.nonLinear = (forComponent >= 0 ? forComponent : forAll) != 0;
    return scan;
}

} // namespace HTJ2K
} // namespace ZolFB
