// Every header attribute of an EXR file as frame-buffer attributes ("EXR/..."),
// with chromaticities and the adopted neutral set on the colour description.
#include "HeaderAttributes.h"

#include <Exr/IOexr.h>
#include <OpenEXR/ImfBoxAttribute.h>
#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfCompressionAttribute.h>
#include <OpenEXR/ImfEnvmapAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfKeyCodeAttribute.h>
#include <OpenEXR/ImfLineOrderAttribute.h>
#include <OpenEXR/ImfMatrixAttribute.h>
#include <OpenEXR/ImfRationalAttribute.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfStringVectorAttribute.h>
#include <OpenEXR/ImfTileDescriptionAttribute.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>
#include <ZolFB/ColorSpace.h>
#include <map>
#include <sstream>

namespace ZolFB {

namespace Exr {

// The body lives in this source file, so other files can link only against the element types
// instantiated below. Elements are cast to float, so a matrix of doubles would print with float
// precision.
template <typename T> std::ostream& output(std::ostream& out, const Imath::Matrix44<T>& m)
{
    for (int r = 0; r < 4; ++r)
    {
        out << float(m[r][0]) << ' ' << float(m[r][1]) << ' ' << float(m[r][2]) << ' ' << float(m[r][3]);
        out << (r < 3 ? "\n " : "\n");
    }
    return out;
}

// The identity comes out as "1 0 0", "0 1 0" and "0 0 1" on three lines, the second and third
// indented by one blank. The text ends with a newline, which becomes part of the attribute's
// value.
template <typename T> std::ostream& output(std::ostream& out, const Imath::Matrix33<T>& m)
{
    for (int r = 0; r < 3; ++r)
    {
        out << float(m[r][0]) << ' ' << float(m[r][1]) << ' ' << float(m[r][2]);
        out << (r < 2 ? "\n " : "\n");
    }
    return out;
}

// Another element type, such as double, needs its own line here, or its callers will fail to link.
template std::ostream& output<float>(std::ostream&, const Imath::Matrix44<float>&);
template std::ostream& output<float>(std::ostream&, const Imath::Matrix33<float>&);

ZolMath::Vec2<int> convert(const Imath::V2i& v)
{
    return ZolMath::Vec2<int>(v.x, v.y);
}

} // namespace Exr

using namespace Exr;

namespace {

// The returned text is stored as the attribute's value, so changing a spelling changes what users
// of the frame buffer see.
const char* lineOrderText(Imf::LineOrder value)
{
    switch (value)
    {
    case Imf::INCREASING_Y: return "INCREASING_Y";
    case Imf::DECREASING_Y: return "DECREASING_Y";
    case Imf::RANDOM_Y: return "RANDOM_Y";
    default: return "** bad value **";
    }
}

std::string compressionText(Imf::Compression value)
{
    // Indexed by the enum's numeric value, so the order has to follow Imf::Compression: 3 gives
    // "ZIP_COMPRESSION", 9 gives "DWAB_COMPRESSION".
    static const char* const names[] = {"NO_COMPRESSION",    "RLE_COMPRESSION", "ZIPS_COMPRESSION",
                                        "ZIP_COMPRESSION",   "PIZ_COMPRESSION", "PXR24_COMPRESSION",
                                        "B44_COMPRESSION",   "B44A_COMPRESSION", "DWAA_COMPRESSION",
                                        "DWAB_COMPRESSION"};
    const int v = int(value);
    // The range is checked before the table is used. A value outside 0 to 9 is shown as its
    // number, so 10 becomes "10".
    return v >= 0 && v <= 9 ? names[v] : std::to_string(v);
}

// The default case keeps the function returning a valid string for a value without a named case;
// the result goes straight into a std::string, which must not be built from null.
const char* levelModeText(Imf::LevelMode value)
{
    switch (value)
    {
    case Imf::ONE_LEVEL: return "ONE_LEVEL";
    case Imf::MIPMAP_LEVELS: return "MIPMAP_LEVELS";
    case Imf::RIPMAP_LEVELS: return "RIPMAP_LEVELS";
    default: return "Unknown Level Mode";
    }
}

const char* roundingModeText(Imf::LevelRoundingMode value)
{
    switch (value)
    {
    case Imf::ROUND_DOWN: return "ROUND_DOWN";
    case Imf::ROUND_UP: return "ROUND_UP";
    default: return "Unknown Rounding Mode";
    }
}

const char* envmapText(Imf::Envmap value)
{
    switch (value)
    {
    case Imf::ENVMAP_LATLONG: return "ENVMAP_LATLONG";
    case Imf::ENVMAP_CUBE: return "ENVMAP_CUBE";
    default: return "Unknown ENV Type";
    }
}

// Writes the values one after another with no separator, so callers pass blanks and brackets
// themselves. A fresh stream has default formatting, which gives floats six significant digits:
// 24.0f prints as "24" and 24000/1001 as "23.976".
template <typename... T> std::string print(const T&... values)
{
    std::ostringstream out;
    (out << ... << values);
    return out.str();
}

void setChromaticities(FrameBuffer& fb, const Imf::Chromaticities& c)
{
    // White comes first, then red, green and blue. The raw coordinates are set whichever colour
    // space is chosen below, so a Generic one still has its primaries.
    fb.setPrimaries(c.white.x, c.white.y, c.red.x, c.red.y, c.green.x, c.green.y, c.blue.x, c.blue.y);
    // Vector equality is exact, so CIE XYZ is chosen only for a white point stored as this very
    // float in both coordinates, along with unit primaries.
    const float third = 0.333333f;
    if (IOexr::isAces(c))
        fb.setPrimaryColorSpace(ColorSpace::ACES());
    else if (c.red == Imath::V2f(1, 0) && c.green == Imath::V2f(0, 1) && c.blue == Imath::V2f(0, 0) &&
             c.white == Imath::V2f(third, third))
        fb.setPrimaryColorSpace(ColorSpace::CIEXYZ());
    else
        fb.setPrimaryColorSpace(ColorSpace::Generic());
}

// Adds what one header attribute becomes; `name` is its frame-buffer name and
// `prefix` that name without the attribute's own name.
void translate(FrameBuffer& fb, const Imf::Attribute& attribute, const std::string& name, const std::string& prefix,
               bool multiPart)
{
    using namespace Imf;
    // The attribute classes tested here are distinct, so at most one branch applies. A type
    // without a branch, such as a channel list or a preview image, adds nothing to the frame
    // buffer.
    if (auto* a = dynamic_cast<const StringAttribute*>(&attribute))
    {
        // Compares the full unnumbered name. When several chosen parts make the name numbered, as
        // in "EXR/1/name", it does not match and the text is stored.
        if (multiPart && (name == "EXR/name" || name == "EXR/view")) return;
        fb.newAttribute<std::string>(name, a->value());
    }
    else if (auto* a = dynamic_cast<const StringVectorAttribute*>(&attribute))
        fb.newAttribute<std::vector<std::string>>(name, a->value());
    else if (auto* a = dynamic_cast<const FloatAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, print(a->value()));
    else if (auto* a = dynamic_cast<const RationalAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, print(float(double(a->value().n) / double(a->value().d))));
    else if (auto* a = dynamic_cast<const IntAttribute*>(&attribute))
    {
        // Comparing with the prefix also catches numbered names: with the prefix "EXR/2/",
        // "EXR/2/chunkCount" is left out as well.
        if (name != prefix + "chunkCount") fb.newAttribute<std::string>(name, print(a->value()));
    }
    else if (auto* a = dynamic_cast<const V2iAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, print('(', a->value().x, ' ', a->value().y, ')'));
    else if (auto* a = dynamic_cast<const V3iAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, print('(', a->value().x, ' ', a->value().y, ' ', a->value().z, ')'));
    else if (auto* a = dynamic_cast<const V2fAttribute*>(&attribute))
    {
        // Only the unnumbered name sets the colour description; "EXR/1/adoptedNeutral" is stored
        // as text like other float pairs.
        if (name == "EXR/adoptedNeutral") fb.setAdoptedNeutral(a->value().x, a->value().y);
        else fb.newAttribute<std::string>(name, print('(', a->value().x, ' ', a->value().y, ')'));
    }
    else if (auto* a = dynamic_cast<const V3fAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, print('(', a->value().x, ' ', a->value().y, ' ', a->value().z, ')'));
    else if (auto* a = dynamic_cast<const Box2iAttribute*>(&attribute))
    {
        const Imath::Box2i& b = a->value();
        // Shows both corners, not a size. For pixel windows the maximum is inclusive, so a 1920 x
        // 1080 window at the origin reads "(0 0) - (1919 1079)".
        fb.newAttribute<std::string>(name, print('(', b.min.x, ' ', b.min.y, ") - (", b.max.x, ' ', b.max.y, ')'));
    }
    else if (auto* a = dynamic_cast<const Box2fAttribute*>(&attribute))
    {
        const Imath::Box2f& b = a->value();
        fb.newAttribute<std::string>(name, print('(', b.min.x, ' ', b.min.y, ") - (", b.max.x, ' ', b.max.y, ')'));
    }
    else if (auto* a = dynamic_cast<const LineOrderAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, lineOrderText(a->value()));
    else if (auto* a = dynamic_cast<const CompressionAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, compressionText(a->value()));
    else if (auto* a = dynamic_cast<const M44fAttribute*>(&attribute))
    {
        std::ostringstream out;
        output(out, a->value());
        fb.newAttribute<std::string>(name, out.str());
    }
    else if (auto* a = dynamic_cast<const M33fAttribute*>(&attribute))
    {
        std::ostringstream out;
        output(out, a->value());
        fb.newAttribute<std::string>(name, out.str());
    }
    else if (auto* a = dynamic_cast<const ChromaticitiesAttribute*>(&attribute))
        setChromaticities(fb, a->value());
    else if (auto* a = dynamic_cast<const TileDescriptionAttribute*>(&attribute))
    {
        // These names are fixed: neither the part number nor the attribute's own name enters them,
        // so each chosen part with tiles uses the same four. The sizes are unsigned in the library
        // and are cast to fit an int attribute.
        fb.newAttribute<int>("EXR/TileDescription/xSize", int(a->value().xSize));
        fb.newAttribute<int>("EXR/TileDescription/ySize", int(a->value().ySize));
        fb.newAttribute<std::string>("EXR/TileDescription/mode", levelModeText(a->value().mode));
        fb.newAttribute<std::string>("EXR/TileDescription/roundingMode", roundingModeText(a->value().roundingMode));
    }
    else if (auto* a = dynamic_cast<const EnvmapAttribute*>(&attribute))
        fb.newAttribute<std::string>(name, envmapText(a->value()));
    else if (auto* a = dynamic_cast<const TimeCodeAttribute*>(&attribute))
    {
        const TimeCode& t = a->value();
        // All 32 bits of user data are packed into one int, so a value with the top bit set shows
        // up negative: 0xffffffff becomes -1.
        fb.newAttribute<int>("EXR/timeCode/userData", int(t.userData()));
        fb.newAttribute<int>("EXR/timeCode/bgf2", t.bgf2() ? 1 : 0);
        fb.newAttribute<int>("EXR/timeCode/bgf1", t.bgf1() ? 1 : 0);
        fb.newAttribute<int>("EXR/timeCode/bgf0", t.bgf0() ? 1 : 0);
        fb.newAttribute<int>("EXR/timeCode/fieldPhase", t.fieldPhase() ? 1 : 0);
        fb.newAttribute<int>("EXR/timeCode/colorFrame", t.colorFrame() ? 1 : 0);
        fb.newAttribute<int>("EXR/timeCode/dropFrame", t.dropFrame() ? 1 : 0);
        // The library's accessors already turn the packed decimal digits into plain numbers, so 23
        // hours is stored as 23.
        fb.newAttribute<int>("EXR/timeCode/frame", t.frame());
        fb.newAttribute<int>("EXR/timeCode/seconds", t.seconds());
        fb.newAttribute<int>("EXR/timeCode/minutes", t.minutes());
        fb.newAttribute<int>("EXR/timeCode/hours", t.hours());
    }
    else if (auto* a = dynamic_cast<const KeyCodeAttribute*>(&attribute))
    {
        const KeyCode& k = a->value();
        // Built from the prefix, so a numbered part gives "EXR/1/KeyCode/filmMfcCode". The
        // attribute's own name is not used, and if that name holds a slash the prefix is empty and
        // these start at "KeyCode/".
        fb.newAttribute<int>(prefix + "KeyCode/filmMfcCode", k.filmMfcCode());
        fb.newAttribute<int>(prefix + "KeyCode/filmType", k.filmType());
        fb.newAttribute<int>(prefix + "KeyCode/prefix", k.prefix());
        fb.newAttribute<int>(prefix + "KeyCode/count", k.count());
        fb.newAttribute<int>(prefix + "KeyCode/perfOffset", k.perfOffset());
        fb.newAttribute<int>(prefix + "KeyCode/perfsPerFrame", k.perfsPerFrame());
        fb.newAttribute<int>(prefix + "KeyCode/perfsPerCount", k.perfsPerCount());
    }
}

bool sameBox(const Imath::Box2i& a, const Imath::Box2i& b)
{
    return a.min == b.min && a.max == b.max;
}

} // namespace

void IOexr::readAllAttributes(const Imf::MultiPartInputFile& file, FrameBuffer& frameBuffer)
{
    readAllAttributes(file, frameBuffer, std::set<int>());
}

// Works in two passes: the first counts how many chosen parts carry each name, the second
// translates the attributes using those counts. Counting must finish first, because a name's first
// occurrence needs its part number as much as the later ones.
void IOexr::readAllAttributes(const Imf::MultiPartInputFile& file, FrameBuffer& frameBuffer,
                              const std::set<int>& chosenParts)
{
    // The set keeps the parts unique and in ascending order. Each number must be a valid part of
    // the file, as it goes to header() unchecked.
    const std::set<int> parts = chosenParts.empty() ? std::set<int>{0} : chosenParts;
    // Taken from the file, not from the selection: reading one part of a three-part file still
    // counts as multi-part.
    const bool multiPart = file.parts() > 1;

    // Stays empty when a single part is read, so no name is numbered then.
    std::map<std::string, int> counts;
    if (parts.size() > 1)
        for (int p : parts)
            for (auto i = file.header(p).begin(); i != file.header(p).end(); ++i)
            {
                auto found = counts.find(i.name());
                // A shared name stays at 1 however many parts carry it, which keeps it below the
                // threshold of 2 used further down.
                if (found == counts.end()) counts[i.name()] = 1;
                else if (!isAMultiPartSharedAttribute(i.name())) ++found->second;
            }

    const int version = file.version();
    std::ostringstream versionText;
    // The low byte is the format version and the rest are flags: 0x1002 gives "2, flags 0x1000"
    // and a newline. std::hex sticks to the stream, so the decimal version has to be written
    // before it.
    versionText << (version & 0xff) << ", flags 0x" << std::hex << (version & ~0xff) << '\n';

    for (int p : parts)
    {
        const Imf::Header& header = file.header(p);
        frameBuffer.newAttribute<std::string>("EXR/file format version", versionText.str());
        for (auto i = header.begin(); i != header.end(); ++i)
        {
            const std::string attributeName = i.name();
            std::string prefix;
            // A name that already contains a slash is taken as a full path and kept unchanged,
            // with an empty prefix.
            if (attributeName.find('/') == std::string::npos)
            {
                prefix = "EXR/";
                auto count = counts.find(attributeName);
                // If parts 0 and 2 both hold "comments", and it is not shared, they become
                // "EXR/0/comments" and "EXR/2/comments". A name found in only one of them stays
                // "EXR/" plus the name.
                if (count != counts.end() && count->second >= 2) prefix += std::to_string(p) + "/";
            }
            translate(frameBuffer, i.attribute(), prefix + attributeName, prefix, multiPart);
        }
        const Imath::Box2i& data = header.dataWindow();
        const Imath::Box2i& display = header.displayWindow();
        // The four window attributes exist only when the windows differ, so a reader must take
        // their absence to mean that the data fills the display window exactly.
        if (!sameBox(data, display))
        {
            // Imath's size() is max minus min, while EXR windows include their last pixel, hence
            // the added 1: corners (0, 0) and (1919, 1079) give 1919 x 1079, stored as 1920 x
            // 1080.
            frameBuffer.newAttribute<ZolMath::Vec2<int>>("DataWindowSize", convert(data.size() + Imath::V2i(1, 1)));
            // Kept as stored, so it is negative when the data starts left of or above the
            // coordinate origin.
            frameBuffer.newAttribute<ZolMath::Vec2<int>>("DataWindowOrigin", convert(data.min));
            frameBuffer.newAttribute<ZolMath::Vec2<int>>("DisplayWindowSize",
                                                         convert(display.size() + Imath::V2i(1, 1)));
            frameBuffer.newAttribute<ZolMath::Vec2<int>>("DisplayWindowOrigin", convert(display.min));
        }
    }
}

} // namespace ZolFB
