// Matching a read request's view, layer and channel against the parts of a
// multi-part file.
#include <Exr/IOexr.h>
#include "PixelReader.h"


namespace ZolFB {

using namespace Exr;

namespace {

std::string partView(const Imf::Header& header)
{
    return header.hasView() ? header.view() : std::string();
}

std::string partName(const Imf::Header& header)
{
    return header.hasName() ? header.name() : std::string();
}

// `layer` with every '.' it holds replaced by "." + view + ".".
std::string viewInsideLayer(const std::string& layer, const std::string& view)
{
    // Layer "a.b" with view "left" gives "a.left.b"; a layer without a dot comes back unchanged.
    std::string result;
    for (char c : layer)
    {
        if (c == '.') result += "." + view + ".";
        else result += c;
    }
    return result;
}

} // namespace

void IOexr::addToMultiPartChannelList(MultiPartChannels& list, int partNumber, const std::string& partName,
                                      const std::string& name, const Imf::Channel& channel)
{
    MultiPartChannel record;
    record.partNumber = partNumber;
    record.partName = partName;
    record.name = name;
    record.channel = channel;
    // Must come last, because the full name is worked out from the fields set above.
    record.fullName = fullChannelName(record);
    list.push_back(record);
}

// Unqualified, the layer is compared with the prefix of the channel name alone. Qualified, the
// part name counts as part of the prefix, and the view may follow, precede or sit inside the
// layer: layer "diffuse" with view "left" also accepts a channel "R" in a part named
// "diffuse.left".
bool IOexr::doesRequestedLayerExists(bool qualified, const std::string& view, const std::string& layer,
                                     const std::string& partName, const std::string& name)
{
    std::string base, prefix;
    if (!qualified)
    {
        channelSplit(name, base, prefix);
        return prefix == layer;
    }
    channelSplit(partName + "." + name, base, prefix);
    if (prefix == layer) return true;
    if (view.empty()) return false;
    return prefix == layer + "." + view || prefix == view + "." + layer || prefix == viewInsideLayer(layer, view);
}

// Compares whole names, not prefixes. For layer "a.b", channel "R" and view "left", the qualified
// name may be "a.b.R", "a.b.left.R", "left.a.b.R" or "a.left.b.R"; unqualified, just a channel
// named "a.b.R" matches.
bool IOexr::doesRequestedChannelExists(bool qualified, const std::string& view, const std::string& layer,
                                       const std::string& channel, const std::string& partName, const std::string& name)
{
    const std::string wanted = layer + "." + channel;
    if (!qualified) return name == wanted;
    const std::string qualifiedName = partName + "." + name;
    if (qualifiedName == wanted) return true;
    if (view.empty()) return false;
    return qualifiedName == layer + "." + view + "." + channel || qualifiedName == view + "." + layer + "." + channel ||
           qualifiedName == viewInsideLayer(layer, view) + "." + channel;
}

// Edits `name` in place and tells whether something was removed, which getMultiPartImageInfo uses
// as a test on a copy. Both spellings are tried, so "diffuse.left" and "left.diffuse" each become
// "diffuse". An empty view or name is left alone and gives false.
bool IOexr::stripViewFromName(std::string& name, const std::string& view)
{
    if (view.empty() || name.empty()) return false;
    bool removed = false;
    for (const std::string& occurrence : {"." + view, view + "."})
        for (size_t at = name.find(occurrence); at != std::string::npos; at = name.find(occurrence, at + 1))
        {
            name.erase(at, occurrence.size());
            removed = true;
        }
    return removed;
}

std::string IOexr::viewStrippedPartQualifiedName(bool strip, const Imf::MultiPartInputFile& file, int partNumber,
                                                 const std::string& view, const std::string& name)
{
    const Imf::Header& header = file.header(partNumber);
    // A part without a name adds no prefix, so its channels keep their plain names even in a
    // qualified list.
    std::string result = header.hasName() ? header.name() + "." + name : name;
    if (strip) stripViewFromName(result, view);
    return result;
}

// Makes two passes over the parts: the first decides whether channel names need the part name to
// be unique, the second collects the channels that fit the request. The matches are then read into
// one new frame buffer.
void IOexr::readImagesFromMultiPartFile(const Imf::MultiPartInputFile& file, FrameBufferVector& frameBuffers,
                                        const std::string& fileName, const std::string& view,
                                        const std::string& layer, const std::string& channel, bool allChannels) const
{
    bool qualified = false;
    std::set<std::string> names;
    for (int p = 0; p < file.parts() && !qualified; ++p)
    {
        if (partView(file.header(p)) != view) continue;
        // insert() reports false for a name already seen, so the first channel that occurs twice
        // among the view's parts turns qualification on and ends both loops. getMultiPartImageInfo
        // applies the same test, so the layer names it lists follow the same choice.
        for (auto i = file.header(p).channels().begin(); i != file.header(p).channels().end() && !qualified; ++i)
            qualified = !names.insert(i.name()).second;
    }

    bool effectiveStripAlpha = m_stripAlpha;
    MultiPartChannels matched;
    bool done = false;
    for (int p = 0; p < file.parts() && !done; ++p)
    {
        const Imf::Header& header = file.header(p);
        // An empty view accepts parts of all views here, whereas the pass above compared just the
        // parts that have no view.
        if (!view.empty() && partView(header) != view) continue;
        const std::string name = partName(header);
        for (auto i = header.channels().begin(); i != header.channels().end(); ++i)
        {
            bool add;
            // No layer and no channel takes everything; a layer alone takes its channels; a
            // channel alone must equal the full channel name, so "R" does not match "diffuse.R".
            if (layer.empty() && channel.empty()) add = true;
            else if (channel.empty()) add = doesRequestedLayerExists(qualified, view, layer, name, i.name());
            else if (!layer.empty()) add = doesRequestedChannelExists(qualified, view, layer, channel, name, i.name());
            else add = channel == i.name();
            if (!add) continue;
            addToMultiPartChannelList(matched, p, name, i.name(), i.channel());
            if (!channel.empty())
            {
                const std::string added = i.name();
                // Asking for alpha by name would be pointless if it were then stripped, so
                // stripping is turned off in the local copy; the member keeps its value for later
                // reads.
                if (added == "A" || added == "a") effectiveStripAlpha = false;
                // A request for one channel ends at the first match: the break leaves this part
                // and `done` stops the loop over the parts.
                done = true;
                break;
            }
        }
    }

    if (matched.empty())
    {
        printInvalidExrRequest(view, layer, channel, fileName);
        // The list was cleared in readImagesFromFile, so a request that matches nothing leaves it
        // empty, with no blank buffer added.
        return;
    }

    FrameBuffer* fb = new FrameBuffer();
    // Stored before the read, so the buffer stays reachable through the list if reading throws.
    frameBuffers.push_back(fb);
    readMultiPartChannelList(fileName, view, *fb, file, matched, m_convertYRYBY, m_planar3channel, allChannels,
                             m_inheritChannels, m_noOneChannelPlanes, effectiveStripAlpha,
                             m_readWindowIsDisplayWindow, m_readWindow);
    if (!channel.empty()) fb->newAttribute<std::string>("Channel", channel);
    if (!layer.empty()) fb->newAttribute<std::string>("Layer", layer);
    // Set even when empty, unlike Channel and Layer, which are present just when they were
    // requested.
    fb->newAttribute<std::string>("View", view);
}

} // namespace ZolFB
