/*
 * Builds the header and slice table from which OpenEXR writes one image. A header is made from the
 * buffer's size, then receives the exported attributes that pass the filters, then the channels
 * with their slices. The slices point straight into the prepared buffer's pixels, so that buffer
 * must stay alive and unchanged until the write is over.
 */
#include "WriteLayout.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <cstdio>
#include <set>

namespace ZolFB {
namespace Exr {

namespace {

// A text shorter than the start compares unequal, so no length test is needed.
bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

// Keys the header holds from elsewhere, or that readers attach.
const std::set<std::string> multiPartKeptKeys = {
    "dataWindow",         "displayWindow",        "compression",       "lineOrder",       "name",
    "view",               "type",                 "screenWindowCenter", "screenWindowWidth", "pixelAspectRatio",
    "ChannelsRead",       "ChannelNamesInFile",   "ChannelsInFile",    "ChannelSamplingInFile",
    "PartNumbersInFile",  "PartNamesInFile",      "AlphaType"};
// Unlike the multi-part set, this one lets name, view and type through, along with the part and
// channel name lists.
const std::set<std::string> singlePartKeptKeys = {
    "compression",        "dataWindow",        "displayWindow", "lineOrder",      "screenWindowCenter",
    "screenWindowWidth",  "pixelAspectRatio",  "ChannelsRead",  "ChannelsInFile", "ChannelSamplingInFile",
    "AlphaType"};
// Compared with the whole export name, before a prefix is removed.
const std::set<std::string> hostNames = {"Eye", "File", "View", "Sequence", "XQSource", "AlphaType", "SourceFrame"};

} // namespace

Imf::Header exrHeaderFor(const FrameBuffer& buffer, Imf::Compression compression)
{
    // Box corners are inclusive: 1920 x 1080 gives a maximum of (1919, 1079).
    const Imath::Box2i window(Imath::V2i(0, 0), Imath::V2i(buffer.width() - 1, buffer.height() - 1));
    return Imf::Header(window, window, 1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y, compression);
}

bool exrExportName(const FBAttribute& attribute, std::string& exportName)
{
    // "main/./EXR/owner" yields "EXR/owner". Without the marker exportName is left untouched.
    const size_t at = attribute.name().find("/./");
    if (at == std::string::npos) return false;
    exportName = attribute.name().substr(at + 3);
    return true;
}

void exportExrAttributes(Imf::Header& header, const FrameBuffer& buffer, const ExrWriteParameters& parameters,
                         int partNumber)
{
    for (const FBAttribute* attribute : buffer.attributes())
    {
        std::string exportName;
        if (!exrExportName(*attribute, exportName)) continue;
        if (exportName.empty() || startsWith(exportName, "IOexr/") || startsWith(exportName, "ColorSpace/")) continue;
        if (!parameters.passesThrough(exportName) || hostNames.count(exportName)) continue;
        const std::string partPrefix = "EXR/" + std::to_string(partNumber) + "/";
        std::string key = exportName;
        // For part 2, "EXR/2/owner" becomes "owner". The part prefix is tried first, since the
        // shorter "EXR/" also matches and would leave "2/owner".
        if (partNumber >= 0 && startsWith(exportName, partPrefix)) key = exportName.substr(partPrefix.size());
        else if (startsWith(exportName, "EXR/")) key = exportName.substr(4);
        if (key != exportName && (partNumber >= 0 ? multiPartKeptKeys : singlePartKeptKeys).count(key)) continue;
        // Floats and integers keep their type in the header; other types are stored as text.
        if (auto* f = dynamic_cast<const TypedFBAttribute<float>*>(attribute))
            header.insert(key, Imf::FloatAttribute(f->value()));
        else if (auto* i = dynamic_cast<const TypedFBAttribute<int>*>(attribute))
            header.insert(key, Imf::IntAttribute(i->value()));
        else
            header.insert(key, Imf::StringAttribute(attribute->valueAsString()));
    }
}

void addExrChannels(Imf::Header& header, Imf::FrameBuffer& slices, const ExrPreparedBuffer& prepared,
                    const std::string& prefix)
{
    const FrameBuffer& b = prepared.buffer();
    const Imf::PixelType type = prepared.pixelType();
    const bool planes = b.numPlanes() > 1;
    for (const FrameBuffer* p = &b; p; p = p->nextPlane())
    {
        const int xs = prepared.xSampling(*p), ys = prepared.ySampling(*p);
        // File row 0 is the last row in memory, so slices start there and step backwards. The
        // plane's own height is used because a subsampled plane has fewer rows.
        const char* lastRow = reinterpret_cast<const char*>(p->pixels()) + size_t(p->height() - 1) * p->scanlineSize();
        for (int c = 0; c < p->numChannels(); ++c)
        {
            const std::string name = prefix + p->channelName(c);
            const bool perceptual = planes && (name == "RY" || name == "BY");
            header.channels().insert(name, Imf::Channel(type, xs, ys, perceptual));
            char* base = const_cast<char*>(lastRow) + size_t(c) * p->bytesPerChannel();
            // The negative stride wraps to a huge size_t, and adding it modulo the address size
            // steps back one row.
            slices.insert(name, Imf::Slice(type, base, p->bytesPerPixel(), size_t(-ptrdiff_t(p->scanlineSize())), xs,
                                           ys, 0.0));
        }
    }
}

// The result is ignored, so a file that was never created does not hide the failure that
// writeOrRemove passes on.
void removeFile(const std::string& path)
{
    std::remove(path.c_str());
}

} // namespace Exr
} // namespace ZolFB
