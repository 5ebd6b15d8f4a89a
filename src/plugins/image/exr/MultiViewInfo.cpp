// The description of a single-part (possibly multi-view) file.
#include <Exr/IOexr.h>
#include "PixelReader.h"

#include <OpenEXR/ImfMultiView.h>
#include <ZolExc/Throw.h>
#include <algorithm>
#include <iterator>

namespace ZolFB {

using namespace Exr;

namespace {

FBInfo::ChannelInfo channelInfo(const std::string& name, Imf::PixelType type)
{
    FBInfo::ChannelInfo c;
    IOexr::setChannelInfo(IOexr::baseChannelName(name), type, c);
    return c;
}

// The layers of `channels` appended to `entry`, each named without a
// trailing ".<entry name>" (empty when only the entry's name is left).
void addLayers(FBInfo::ViewInfo& entry, const Imf::ChannelList& channels, std::set<std::string>& remainder)
{
    std::set<std::string> layers;
    channels.layers(layers);
    for (const std::string& layerName : layers)
    {
        FBInfo::LayerInfo layer;
        layer.name = layerName;
        // For the entry "right", the layer "diffuse.right" has the suffix at position 7, and 7 + 6
        // is its full length 13, so it is listed as "diffuse". A suffix found further inside the
        // name is left alone.
        const std::string suffix = "." + entry.name;
        const size_t at = layer.name.find(suffix);
        if (at != std::string::npos && at + suffix.size() == layer.name.size()) layer.name.erase(at);
        // Channels such as "right.R" form a layer called just "right", which is the view's own
        // unnamed layer.
        if (layer.name == entry.name) layer.name.clear();
        Imf::ChannelList::ConstIterator first, last;
        // Looked up by the full name, since the shortened one is for display and need not exist in
        // the file.
        channels.channelsInLayer(layerName, first, last);
        for (; first != last; ++first)
        {
            layer.channels.push_back(channelInfo(first.name(), first.channel().type));
            // A channel of a nested layer can also fall under its parent layer, and erasing it a
            // second time does nothing.
            remainder.erase(first.name());
        }
        entry.layers.push_back(layer);
    }
}

} // namespace

// Size, channels and layers come from part 0 alone. The set of remaining channels starts with
// every name and loses those that turn up in a layer. What is left is attached to the first view
// at the end.
void IOexr::getMultiViewImageInfo(const Imf::MultiPartInputFile& file, const StringVector& views, FBInfo& info) const
{
    const Imf::Header& header = file.header(0);
    exrDescribeWindows(header, info);

    const Imf::ChannelList list = header.channels();
    std::set<std::string> layers;
    list.layers(layers);
    info.numChannels = channelListSize(list);
    info.channelInfos.clear();
    std::set<std::string> remainder;
    for (auto i = list.begin(); i != list.end(); ++i)
    {
        info.channelInfos.push_back(channelInfo(i.name(), i.channel().type));
        remainder.insert(i.name());
    }

    info.views.clear();
    if (views.empty())
    {
        // A file without views still gets one entry with no name, so views[0] exists on both
        // branches.
        info.views.resize(1);
        info.defaultView.clear();
        for (const std::string& layerName : layers)
        {
            FBInfo::LayerInfo layer;
            layer.name = layerName;
            Imf::ChannelList::ConstIterator first, last;
            list.channelsInLayer(layerName, first, last);
            for (; first != last; ++first)
            {
                layer.channels.push_back(channelInfo(first.name(), first.channel().type));
                remainder.erase(first.name());
            }
            info.views[0].layers.push_back(layer);
        }
    }
    else
    {
        info.viewNames = views;
        info.defaultView = Imf::defaultViewName(views);
        // With views left and right, the library counts "R" as left and "diffuse.right.R" as
        // right, but "diffuse.R" belongs to neither because the part before its last dot is no
        // view.
        const Imf::ChannelList noView = Imf::channelsInNoView(list, views);
        const bool hasNoView = noView.begin() != noView.end();
        info.views.resize(views.size() + (hasNoView ? 1 : 0));
        int defaultEntry = -1;
        for (size_t j = 0; j < views.size(); ++j)
        {
            info.views[j].name = views[j];
            if (views[j] == info.defaultView && defaultEntry < 0) defaultEntry = int(j);
            addLayers(info.views[j], Imf::channelsInView(views[j], list, views), remainder);
        }
        if (hasNoView)
        {
            // Channels of no view are listed under the default view, whose own channels may lack a
            // view name too. The spare entry at the end is then dropped; the reference stays valid
            // because it points at an earlier element.
            FBInfo::ViewInfo& receiver = defaultEntry >= 0 ? info.views[size_t(defaultEntry)] : info.views.back();
            addLayers(receiver, noView, remainder);
            if (defaultEntry >= 0) info.views.pop_back();
        }
    }

    // These are channels outside any layer, such as a plain "R". The names all came from the list,
    // so find always succeeds.
    for (const std::string& name : remainder)
        info.views[0].otherChannels.push_back(channelInfo(name, list.find(name).channel().type));

    // Bare view names are left out of the overall list: "right" goes, while "diffuse.right" stays
    // under its full name.
    info.layers.clear();
    const std::set<std::string> viewSet(views.begin(), views.end());
    std::copy_if(layers.begin(), layers.end(), std::back_inserter(info.layers),
                 [&](const std::string& l) { return viewSet.count(l) == 0; });

    if (list.begin() != list.end())
    {
        Imf::PixelType last = Imf::HALF;
        // With mixed types the last channel in the list's name order decides. An empty list leaves
        // the data type untouched.
        for (auto i = list.begin(); i != list.end(); ++i) last = i.channel().type;
        if (last != Imf::UINT && last != Imf::HALF && last != Imf::FLOAT)
        {
            ZolExc::throwWith<ZolFB::Exception>("EXR: Unsupported data type: ", int(last));
        }
        // The library numbers UINT, HALF and FLOAT 0, 1 and 2, which become 3, 4 and 5, so this
        // cast depends on the order of both enumerations.
        info.dataType = FrameBuffer::DataType(last + 3);
    }

    // Unlike the windows, the attributes are gathered from every part; the lambda is called on the
    // spot to build the set of part numbers.
    readAllAttributes(file, info.proxy, [&] {
        std::set<int> all;
        for (int p = 0; p < file.parts(); ++p) all.insert(p);
        return all;
    }());
}

} // namespace ZolFB
