// What the host asks first: a file's description, and the read dispatch to the
// multi-part or the multi-view reader.
#include <Exr/FileStreamIStream.h>
#include "HeaderScan.h"
#include "PixelReader.h"

#include <Exr/IOexr.h>
#include <OpenEXR/ImfMultiView.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfThreading.h>
#include <algorithm>
#include <map>
#include <memory>

namespace ZolFB {

using namespace Exr;

namespace {

// A request carries lists, but one buffer is read per request, so the first entry counts. An empty
// list and a list that starts with an empty string look the same to the callers: nothing was asked
// for.
std::string firstOrEmpty(const IOexr::StringVector& list)
{
    return list.empty() ? std::string() : list.front();
}

// The first file part's "defaultView" string, else its view, else nothing.
std::string multiPartDefaultView(const Imf::Header& header)
{
    // findTypedAttribute gives null when the attribute is missing or has another type, so a
    // "defaultView" that is not a string falls through to the part's view.
    if (const auto* d = header.findTypedAttribute<Imf::StringAttribute>("defaultView")) return d->value();
    return header.hasView() ? header.view() : std::string();
}

// The set iterates in enum order, UINT, HALF, FLOAT, and each type overwrites the one before:
// {UINT, HALF} ends as HALF, and FLOAT returns at once. With an empty set `current` comes back
// unchanged.
FrameBuffer::DataType widestDataType(const std::set<Imf::PixelType>& types, FrameBuffer::DataType current)
{
    for (Imf::PixelType t : types)
    {
        switch (t)
        {
        case Imf::UINT: current = FrameBuffer::UINT; break;
        case Imf::HALF: current = FrameBuffer::HALF; break;
        case Imf::FLOAT: return FrameBuffer::FLOAT;
        default: throw ZolFB::Exception("Unsupported exr data type");
        }
    }
    return current;
}

} // namespace

void IOexr::getImageInfo(const std::string& path, FBInfo& info) const
{
    // The scan has to come before the constructor below, because opening the file already makes
    // the library parse the headers and size memory from them.
    scanExrHeaders(path);
    // The last argument lets the library rebuild an incomplete chunk offset table, so a partially
    // written file can still be described.
    Imf::MultiPartInputFile file(path.c_str(), Imf::globalThreadCount(), true);
    if (file.parts() < 2) getMultiViewImageInfo(file, exrMultiView(file.header(0)), info);
    else getMultiPartImageInfo(file, info);
}

void IOexr::readImages(FrameBufferVector& frameBuffers, const std::string& path, const ReadRequest& request) const
{
    scanExrHeaders(path);
    if (ioMethod() != StandardIO)
    {
        // The stream is declared before the file, so it is destroyed after it; the file keeps
        // using the stream until its own destructor has run. The enumerators of ioMethod() are
        // numbered one higher than those of FileStream::Type, so 1 becomes Type 0.
        FileStreamIStream stream(path, ZolUtil::FileStream::Type(int(ioMethod()) - 1), ioSize(), ioMaxAsync());
        Imf::MultiPartInputFile file(stream, Imf::globalThreadCount(), true);
        readImagesFromFile(file, frameBuffers, path, request);
    }
    else
    {
        Imf::MultiPartInputFile file(path.c_str(), Imf::globalThreadCount(), true);
        readImagesFromFile(file, frameBuffers, path, request);
    }
}

void IOexr::readImagesFromFile(const Imf::MultiPartInputFile& file, FrameBufferVector& frameBuffers,
                               const std::string& path, const ReadRequest& request) const
{
    frameBuffers.clear();
    const std::string layer = firstOrEmpty(request.layers);
    const std::string channel = firstOrEmpty(request.channels);
    const std::string requestedView = firstOrEmpty(request.views);
    if (file.parts() < 2)
    {
        const StringVector views = exrMultiView(file.header(0));
        const std::string defaultView = Imf::defaultViewName(views);
        const bool listed = std::find(views.begin(), views.end(), requestedView) != views.end();
        // A requested view that the file does not list falls back to the default view instead of
        // failing: with views "left" and "right", a request for "mid" reads "left".
        const std::string view = !requestedView.empty() && listed ? requestedView : defaultView;
        readImagesFromMultiViewFile(file, frameBuffers, path, view, layer, channel, request.allChannels, 0, views,
                                    view == defaultView);
    }
    else
    {
        // Unlike the single-part case, an unknown view is passed on unchanged and then matches no
        // part. If the result is empty, parts of all views are searched.
        const std::string view = requestedView.empty() ? multiPartDefaultView(file.header(0)) : requestedView;
        readImagesFromMultiPartFile(file, frameBuffers, path, view, layer, channel, request.allChannels);
    }
}

// Works in three passes: collect the channels per view, build part-qualified names for views whose
// parts repeat a channel name, then list views, layers and channels from whichever list applies.
void IOexr::getMultiPartImageInfo(const Imf::MultiPartInputFile& file, FBInfo& info) const
{
    const Imf::Header& header0 = file.header(0);
    exrDescribeWindows(header0, info);
    info.numChannels = 0;
    info.channelInfos.clear();

    std::set<std::string> viewSet;
    std::set<Imf::PixelType> types;
    std::map<std::string, Imf::ChannelList> merged;
    std::map<std::string, bool> flagged;
    for (int p = 0; p < file.parts(); ++p)
    {
        const Imf::Header& header = file.header(p);
        info.numChannels += channelListSize(header.channels());
        const std::string v = header.hasView() ? header.view() : std::string();
        // The flag is reset when a view is first met, so a later part of the same view cannot
        // clear a clash already found.
        if (viewSet.insert(v).second) flagged[v] = false;
        for (auto i = header.channels().begin(); i != header.channels().end(); ++i)
        {
            types.insert(i.channel().type);
            FBInfo::ChannelInfo c;
            setChannelInfo(baseChannelName(i.name()), i.channel().type, c);
            info.channelInfos.push_back(c);
            // Two "left" parts that both hold "R" would collapse into one entry in `merged`, so
            // the view is flagged to use qualified names. The test must precede the insert, or
            // each channel would clash with itself.
            if (!flagged[v] && merged[v].findChannel(i.name())) flagged[v] = true;
            merged[v].insert(i.name(), i.channel());
        }
    }

    const auto partView = [&](int p) {
        return file.header(p).hasView() ? file.header(p).view() : std::string();
    };
    std::map<std::string, Imf::ChannelList> qualified;
    for (const std::string& v : viewSet)
    {
        if (!flagged[v]) continue;
        // The view is stripped from all part names of the view or from none, so the names stay
        // consistent. With view "left", parts "diffuse.left" and "spec.left" both contain it, and
        // "diffuse.left.R" becomes "diffuse.R"; one part name without the view turns stripping
        // off.
        bool strip = true;
        if (!v.empty())
            for (int p = 0; p < file.parts() && strip; ++p)
            {
                if (partView(p) != v) continue;
                std::string name = file.header(p).hasName() ? file.header(p).name() : std::string();
                strip = stripViewFromName(name, v);
            }
        for (int p = 0; p < file.parts(); ++p)
        {
            if (partView(p) != v) continue;
            for (auto i = file.header(p).channels().begin(); i != file.header(p).channels().end(); ++i)
                qualified[v].insert(viewStrippedPartQualifiedName(strip, file, p, v, i.name()), i.channel());
        }
    }

    // `views` has an entry for the unnamed view too, while `viewNames` leaves it out, so the same
    // index can mean different views in the two. The empty name sorts first.
    info.views.assign(viewSet.size(), FBInfo::ViewInfo());
    info.viewNames.clear();
    info.layers.clear();
    size_t k = 0;
    for (const std::string& v : viewSet)
    {
        if (!v.empty()) info.viewNames.push_back(v);
        FBInfo::ViewInfo& entry = info.views[k++];
        entry.name = v;
        const Imf::ChannelList& list = flagged[v] ? qualified[v] : merged[v];
        std::set<std::string> layerNames;
        list.layers(layerNames);
        // The empty name stands for the channels outside any layer. It is added after layers(),
        // which clears the set it fills.
        layerNames.insert(std::string());
        for (const std::string& layerName : layerNames)
        {
            if (!layerName.empty()) info.layers.push_back(layerName);
            std::map<std::string, Imf::PixelType> collected;
            if (layerName.empty())
            {
                for (auto i = list.begin(); i != list.end(); ++i)
                    if (!LayerOrNamedViewChannel(i.name())) collected[i.name()] = i.channel().type;
            }
            else
            {
                Imf::ChannelList::ConstIterator first, last;
                list.channelsInLayer(layerName, first, last);
                for (; first != last; ++first)
                {
                    std::string base, prefix;
                    channelSplit(first.name(), base, prefix);
                    // channelsInLayer returns the names that start with the layer, sublayers
                    // included; comparing the whole prefix keeps the channels directly in this
                    // layer.
                    if (prefix == layerName) collected[base] = first.channel().type;
                }
            }
            // Without this, a view whose channels all sit in layers would get an unnamed layer
            // with no channels.
            if (collected.empty()) continue;
            FBInfo::LayerInfo layer;
            layer.name = layerName;
            for (const auto& [name, type] : collected)
            {
                FBInfo::ChannelInfo c;
                setChannelInfo(name, type, c);
                layer.channels.push_back(c);
            }
            entry.layers.push_back(layer);
        }
    }

    info.defaultView = multiPartDefaultView(header0);
    // The type is worked out over the channels of all parts, not per view.
    info.dataType = widestDataType(types, info.dataType);
    readAllAttributes(file, info.proxy);
}

} // namespace ZolFB
