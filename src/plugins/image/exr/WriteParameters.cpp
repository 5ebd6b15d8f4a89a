/*
 * Translates a write request into header attributes and a compression method. The constructor
 * collects attributes in m_shared and settles whether the output is ACES; chooseCompression then
 * uses both to pick the method and to check the chromaticities. The insert methods copy the
 * results into a header. The DWA level depends on the chosen compression, so chooseCompression has
 * to run before it is inserted.
 */
#include "WriteParameters.h"

#include <Exr/IOexr.h>
#include <OpenEXR/ImfBoxAttribute.h>
#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfMatrixAttribute.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfStringVectorAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>
#include <ZolFB/ColorSpace.h>
#include <cstdlib>
#include <iostream>
#include <lattix/tokenize.h>

namespace ZolFB {
namespace Exr {

namespace {

// The value's comma-separated pieces, the last repeated up to `count`
// (fewer than `count` only when the value has no piece at all).
std::vector<std::string> pieces(const std::string& value, size_t count)
{
    // Callers index up to count - 1 after testing only for an empty result, so the padding is what
    // keeps those accesses in range. "1,2" with a count of 4 gives 1, 2, 2, 2; surplus pieces are
    // kept.
    std::vector<std::string> out;
    lattix::tokenize(out, value, ",");
    while (!out.empty() && out.size() < count) out.push_back(out.back());
    return out;
}

// Text that does not start with a number becomes 0 here and in the integer form, without an error.
float f(const std::string& s) { return float(std::atof(s.c_str())); }
int i(const std::string& s) { return std::atoi(s.c_str()); }

bool isAcesPath(const std::string& path)
{
    // The length test also guards the subtraction: for a four-character path, size() - 5 would
    // wrap to npos and equal the result of a failed find.
    return path.size() >= 6 && path.find(".aces") == path.size() - 5;
}

} // namespace

// Walks the parameters in their given order, so a later setting of the chromaticities or the
// neutral replaces an earlier one. Attributes that depend on several parameters are appended only
// after the loop.
ExrWriteParameters::ExrWriteParameters(const std::string& path, const FrameBufferIO::WriteRequest& request)
    : m_request(request), m_aces(isAcesPath(path))
{
    bool chromaticitiesWanted = m_aces;
    Imf::Chromaticities chromaticities = m_aces ? IOexr::acesChromaticities() : Imf::Chromaticities();
    // For an ACES path the neutral counts as set from the start, so new chromaticities alone do
    // not move it away from the ACES white.
    bool neutralSet = m_aces;
    Imath::V2f neutral = IOexr::acesChromaticities().white;
    // Splits a name such as "focus:f" into the attribute name and its type code. Each code listed
    // here needs a branch in appendTyped.
    static const ZolUtil::RegEx typed("([^:]+):(f|i|v2i|v2f|v3i|v3f|c|s|b2i|b2f|sv|m33f|m44f)", 1);

    for (const auto& [name, value] : request.parameters)
    {
        if (name == "output/pa") append("pixelAspectRatio", new Imf::FloatAttribute(f(value)));
        else if (name == "passthrough")
        {
            m_passThrough = ZolUtil::RegEx(value, 1);
            m_hasPassThrough = true;
        }
        else if (name == "output/ACES")
        {
            // The presence of the parameter is enough; its value is not looked at.
            chromaticities = IOexr::acesChromaticities();
            chromaticitiesWanted = true;
            m_aces = true;
        }
        else if (name == "output/transfer")
        {
            // Linear transfer is expressed by leaving the attribute out.
            if (value != ColorSpace::Linear()) append("transferFunction", new Imf::StringAttribute(value));
        }
        else if (name == "output/gamma")
        {
            append("transferFunction", new Imf::StringAttribute(ColorSpace::Gamma()));
            append("gamma", new Imf::FloatAttribute(f(value)));
        }
        else if (name == "output/chromaticities")
        {
            const std::vector<std::string> p = pieces(value, 8);
            if (p.empty()) std::cerr << "WARNING: IOexr: no value for " << name << ", ignored" << std::endl;
            else
            {
                // The pairs are x and y of red, green, blue and white, in that order.
                chromaticities = Imf::Chromaticities(Imath::V2f(f(p[0]), f(p[1])), Imath::V2f(f(p[2]), f(p[3])),
                                                     Imath::V2f(f(p[4]), f(p[5])), Imath::V2f(f(p[6]), f(p[7])));
                chromaticitiesWanted = true;
            }
        }
        else if (name == "output/neutral")
        {
            const std::vector<std::string> p = pieces(value, 2);
            if (p.empty()) std::cerr << "WARNING: IOexr: no value for " << name << ", ignored" << std::endl;
            else
            {
                neutral = Imath::V2f(f(p[0]), f(p[1]));
                neutralSet = true;
            }
        }
        // None of the fixed names above contains a colon, so a parameter is not handled twice.
        ZolUtil::Match match;
        if (typed.matches(name, match)) appendTyped(match.subStr(0), match.subStr(1), value);
    }

    // Waits for the end of the loop so that the neutral can follow the final chromaticities,
    // whichever parameter came first.
    if (chromaticitiesWanted)
    {
        append("chromaticities", new Imf::ChromaticitiesAttribute(chromaticities));
        // Without a neutral of its own the white point of the chromaticities written.
        append("adoptedNeutral", new Imf::V2fAttribute(neutralSet ? neutral : chromaticities.white));
    }
    if (m_aces) append("acesImageContainerFlag", new Imf::IntAttribute(1));
}

// Takes ownership of the attribute, so callers pass a freshly allocated one and do not keep it.
void ExrWriteParameters::append(const std::string& name, Imf::Attribute* attribute)
{
    m_shared.emplace_back(name, std::unique_ptr<Imf::Attribute>(attribute));
}

void ExrWriteParameters::appendTyped(const std::string& name, const std::string& code, const std::string& value)
{
    // Single values return before the splitting below, which keeps the commas of a plain string
    // intact.
    if (code == "f") return append(name, new Imf::FloatAttribute(f(value)));
    if (code == "i") return append(name, new Imf::IntAttribute(i(value)));
    if (code == "s") return append(name, new Imf::StringAttribute(value));
    // The number of components each code reads from the split value. It must cover the highest
    // index used in that code's branch.
    const size_t needed = code == "v2i" || code == "v2f" ? 2
                          : code == "v3i" || code == "v3f" ? 3
                          : code == "b2i" || code == "b2f" ? 4
                          : code == "c" ? 8
                          : code == "m33f" ? 9
                          : code == "m44f" ? 16 : 1;
    // A short value is stretched: "0.5" for v3f gives (0.5, 0.5, 0.5).
    const std::vector<std::string> p = pieces(value, needed);
    if (p.empty())
    {
        std::cerr << "WARNING: IOexr: no value for the attribute " << name << " (" << code << "), skipped"
                  << std::endl;
        return;
    }
    // The needed count is 1 for this code, so the list keeps exactly the pieces it was given.
    if (code == "sv") return append(name, new Imf::StringVectorAttribute(p));
    if (code == "v2i") return append(name, new Imf::V2iAttribute(Imath::V2i(i(p[0]), i(p[1]))));
    if (code == "v2f") return append(name, new Imf::V2fAttribute(Imath::V2f(f(p[0]), f(p[1]))));
    if (code == "v3i") return append(name, new Imf::V3iAttribute(Imath::V3i(i(p[0]), i(p[1]), i(p[2]))));
    if (code == "v3f") return append(name, new Imf::V3fAttribute(Imath::V3f(f(p[0]), f(p[1]), f(p[2]))));
    // Boxes are given as minimum x, minimum y, maximum x, maximum y.
    if (code == "b2i")
        return append(name, new Imf::Box2iAttribute(
                                Imath::Box2i(Imath::V2i(i(p[0]), i(p[1])), Imath::V2i(i(p[2]), i(p[3])))));
    if (code == "b2f")
        return append(name, new Imf::Box2fAttribute(
                                Imath::Box2f(Imath::V2f(f(p[0]), f(p[1])), Imath::V2f(f(p[2]), f(p[3])))));
    if (code == "c")
        return append(name, new Imf::ChromaticitiesAttribute(Imf::Chromaticities(
                                Imath::V2f(f(p[0]), f(p[1])), Imath::V2f(f(p[2]), f(p[3])),
                                Imath::V2f(f(p[4]), f(p[5])), Imath::V2f(f(p[6]), f(p[7])))));
    if (code == "m33f")
        return append(name, new Imf::M33fAttribute(Imath::M33f(f(p[0]), f(p[1]), f(p[2]), f(p[3]), f(p[4]),
                                                              f(p[5]), f(p[6]), f(p[7]), f(p[8]))));
    // The pattern in the constructor admits no other code, so what remains is m44f with its
    // sixteen values, row by row.
    append(name, new Imf::M44fAttribute(Imath::M44f(f(p[0]), f(p[1]), f(p[2]), f(p[3]), f(p[4]), f(p[5]), f(p[6]),
                                                    f(p[7]), f(p[8]), f(p[9]), f(p[10]), f(p[11]), f(p[12]),
                                                    f(p[13]), f(p[14]), f(p[15]))));
}

// Resolves the codec name and, for ACES output, replaces a method by its ACES counterpart. It
// needs the finished attribute list and throws when the chromaticities to be written are not the
// ACES ones.
void ExrWriteParameters::chooseCompression()
{
    struct Choice
    {
        const char* name;
        Imf::Compression compression;
        Imf::Compression forAces;
    };
    // The third column is the method used for ACES output. Where it equals the second, the request
    // stands: NONE stays uncompressed, while ZIP becomes PIZ and B44 becomes B44A.
    static const Choice choices[] = {
        {"NONE", Imf::NO_COMPRESSION, Imf::NO_COMPRESSION},   {"RLE", Imf::RLE_COMPRESSION, Imf::PIZ_COMPRESSION},
        {"ZIPS", Imf::ZIPS_COMPRESSION, Imf::PIZ_COMPRESSION}, {"ZIP", Imf::ZIP_COMPRESSION, Imf::PIZ_COMPRESSION},
        {"PIZ", Imf::PIZ_COMPRESSION, Imf::PIZ_COMPRESSION},   {"", Imf::PIZ_COMPRESSION, Imf::PIZ_COMPRESSION},
        {"PXR24", Imf::PXR24_COMPRESSION, Imf::PIZ_COMPRESSION}, {"B44", Imf::B44_COMPRESSION, Imf::B44A_COMPRESSION},
        {"B44A", Imf::B44A_COMPRESSION, Imf::B44A_COMPRESSION}, {"DWAA", Imf::DWAA_COMPRESSION, Imf::PIZ_COMPRESSION},
        {"DWAB", Imf::DWAB_COMPRESSION, Imf::PIZ_COMPRESSION}};
    const std::string& name = m_request.codec;
    const Choice* found = nullptr;
    for (const Choice& c : choices)
        if (name == c.name) found = &c;
    if (!found)
    {
        // PIZ is its own ACES counterpart in the table, so this fallback needs no further
        // replacement.
        std::cerr << "WARNING: IOexr: unknown compression type " << name << ", using PIZ instead" << std::endl;
        m_compression = Imf::PIZ_COMPRESSION;
    }
    else if (m_aces && found->forAces != found->compression)
    {
        m_compression = found->forAces;
        if (m_compression == Imf::B44A_COMPRESSION)
            std::cerr << " WARNING:: IOexr: using B44A compression instead of " << name << " for ACES output"
                      << std::endl;
        else
            std::cerr << "WARNING: IOexr: using PIZ compression instead of " << name << " for ACES output"
                      << std::endl;
    }
    else
        m_compression = found->compression;

    if (!m_aces) return;
    // Looks at the collected list rather than at one parameter, so chromaticities given as a typed
    // attribute are checked too.
    for (const SharedAttribute& a : m_shared)
    {
        if (a.first != "chromaticities") continue;
        const auto* c = dynamic_cast<const Imf::ChromaticitiesAttribute*>(a.second.get());
        if (c && !IOexr::isAces(c->value())) throw ZolFB::Exception("ERROR: EXR: chromaticities are not ACES");
    }
}

void ExrWriteParameters::insertShared(Imf::Header& header) const
{
    // The header stores copies, so the same list can be inserted into several headers. When a name
    // occurs twice with the same type, the later value wins.
    for (const SharedAttribute& a : m_shared) header.insert(a.first, *a.second);
}

void ExrWriteParameters::insertDwaLevel(Imf::Header& header) const
{
    // Other methods have no use for the level, so their headers do not get the attribute.
    if (m_compression != Imf::DWAA_COMPRESSION && m_compression != Imf::DWAB_COMPRESSION) return;
    // A quality of exactly 0.9 gives level 45. Other values are written unscaled, so 60 gives
    // level 60.
    const float level = m_request.quality != 0.9f ? m_request.quality : 45.0f;
    header.insert("dwaCompressionLevel", Imf::FloatAttribute(level));
}

} // namespace Exr
} // namespace ZolFB
