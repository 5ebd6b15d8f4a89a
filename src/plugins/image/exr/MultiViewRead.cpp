// Reading one view, layer or channel of a single-part (possibly multi-view) file.
#include <Exr/IOexr.h>
#include "PixelReader.h"
#include "PlanarLayout.h"

#include <OpenEXR/ImfMultiView.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <algorithm>

namespace ZolFB {

using namespace Exr;

namespace {

bool hasRGB(const IOexr::StringVector& names)
{
    return IOexr::redIndex(names) >= 0 && IOexr::greenIndex(names) >= 0 && IOexr::blueIndex(names) >= 0;
}

bool isOneAlphaCharacter(const std::string& name)
{
    // Only the bare letter counts. A layered name such as "diffuse.A" is not matched, so alpha
    // stripping does not apply to it.
    return name == "A" || name == "a";
}

// The RGBA interface's layer for a layer and view: the layer.view prefix of
// the channel names, without the view when it is the default one (whose
// channels carry no view name).
std::string rgbaLayerName(const std::string& layer, const std::string& view, bool defaultView)
{
    // Layer "diffuse" with view "right" gives "diffuse.right", or just "diffuse" when right is the
    // default view. With both empty the result is empty and no layer is set on the input.
    const std::string namedView = defaultView ? std::string() : view;
    if (!layer.empty() && !namedView.empty()) return layer + "." + namedView;
    return layer.empty() ? namedView : layer;
}

// Reads through the library's RGBA interface, which writes four halves per
// pixel; a three-channel buffer gets its pixels through a temporary row block.
void readThroughRgba(ExrPixelReader& reader, FrameBuffer& fb, const std::string& fileName, const std::string& layerName)
{
    const ExrReadWindows& w = reader.windows();
    const int width = w.width();
    // Four channels have the same layout as the library's pixel struct, so the rows can be decoded
    // straight into the buffer.
    const bool direct = fb.numChannels() == 4;
    std::vector<Imf::Rgba> rows(direct ? 0 : size_t(width) * size_t(w.height()));
    // True when every row was read.
    const auto read = [&] {
        // Each call opens the file anew, so a second attempt does not inherit the state of a
        // failed one. Rows decoded before an exception stay where they were written.
        try
        {
            Imf::RgbaInputFile input(fileName.c_str(), Imf::globalThreadCount());
            if (!layerName.empty()) input.setLayerName(layerName);
            Imf::Rgba* pixels = direct ? fb.pixels<Imf::Rgba>() : rows.data();
            // The library counts these strides in pixels, not bytes, hence the division.
            const size_t yStride = direct ? fb.scanlineSize() / sizeof(Imf::Rgba) : size_t(width);
            // The base is moved so that the read window's first pixel lands on the first element.
            // With a minimum of (10, 20) and rows of 100 pixels, it lies 20 * 100 + 10 = 2010
            // pixels before the block.
            input.setFrameBuffer(reinterpret_cast<Imf::Rgba*>(exrSliceBase(pixels, -w.read.min.y,
                                                                           yStride * sizeof(Imf::Rgba),
                                                                           -w.read.min.x, sizeof(Imf::Rgba))),
                                 1, yStride);
            // Only the rows of the data window exist in the file. That window lies within the read
            // window in every mode, so the rows fall inside the block, and any border around them
            // is not touched.
            input.readPixels(w.data.min.y, w.data.max.y);
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    };
    if (read())
        fb.newAttribute<std::string>("IOexr/Comment", "Read as RGBA");
    else
    {
        // Rows the file could not give are black (the row block starts zeroed).
        if (direct)
        {
            // The first attempt may have left undefined pixels behind, so the buffer is cleared
            // before the rows that can be read are fetched again. The second result is ignored, as
            // the image is marked incomplete either way.
            reader.clearBuffer();
            read();
        }
        reader.markIncomplete(fileName, true);
    }
    if (direct) return;
    for (int y = 0; y < w.height(); ++y)
    {
        // The buffer holds halves because the caller shapes it so on the RGBA route. The fourth
        // value of each pixel is dropped here.
        half* out = fb.scanline<half>(y);
        const Imf::Rgba* in = rows.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x, out += 3)
        {
            out[0] = in[x].r;
            out[1] = in[x].g;
            out[2] = in[x].b;
        }
    }
}

} // namespace

// Narrows the part's channels by view, then by single channel, then by layer, and hands the rest
// to readMultiViewChannelList. Each step works on the result of the one before.
void IOexr::readImagesFromMultiViewFile(const Imf::MultiPartInputFile& file, FrameBufferVector& frameBuffers,
                                        const std::string& fileName, const std::string& view,
                                        const std::string& layer, const std::string& channel, bool allChannels,
                                        int partNumber, const StringVector& views, bool isDefaultView) const
{
    const Imf::ChannelList list = file.header(partNumber).channels();
    Imf::ChannelList selection = list;
    if (!view.empty())
    {
        selection = Imf::channelsInView(view, list, views);
        // Channels that name no view, such as "depth.Z", are added to the default view, so a
        // request for that view finds them too.
        if (isDefaultView)
        {
            const Imf::ChannelList noView = Imf::channelsInView("", list, views);
            for (auto i = noView.begin(); i != noView.end(); ++i) selection.insert(i.name(), i.channel());
        }
        // A view that matches no channel falls back to the whole list instead of failing.
        if (selection.begin() == selection.end()) selection = list;
    }

    bool effectiveStripAlpha = m_stripAlpha;
    if (!channel.empty())
    {
        std::string wanted = channel;
        // Builds the name from the inside out: channel "R", view "right" and layer "diffuse" give
        // "right.R" and then "diffuse.right.R". The default view adds nothing, giving "diffuse.R".
        if (!view.empty() && !isDefaultView) wanted = view + "." + wanted;
        if (!layer.empty()) wanted = layer + "." + wanted;
        // An unknown channel leaves this list empty, which ends in the invalid request message
        // below.
        Imf::ChannelList one;
        if (const Imf::Channel* found = selection.findChannel(wanted)) one.insert(wanted, *found);
        selection = one;
        // Someone who asks for the alpha channel by itself must get it even when alpha is normally
        // stripped.
        if (isOneAlphaCharacter(channel)) effectiveStripAlpha = false;
    }

    Imf::ChannelList handed;
    if (!layer.empty())
    {
        Imf::ChannelList::ConstIterator first, last;
        selection.channelsInLayer(layer, first, last);
        for (; first != last; ++first) handed.insert(first.name(), first.channel());
    }
    else
        handed = selection;

    // An unmatched request is reported on the error stream and returns without an exception,
    // leaving the caller's vector unchanged.
    if (handed.begin() == handed.end())
    {
        printInvalidExrRequest(view, layer, channel, fileName);
        return;
    }

    FrameBuffer* fb = new FrameBuffer();
    // Stored before the read starts, so the buffer can still be reached through the vector if the
    // read throws.
    frameBuffers.push_back(fb);
    readMultiViewChannelList(fileName, layer, view, *fb, file, partNumber, handed, m_rgbaOnly, m_convertYRYBY,
                             m_planar3channel, allChannels, m_inheritChannels, m_noOneChannelPlanes,
                             effectiveStripAlpha, m_readWindowIsDisplayWindow, m_readWindow);
    // Set after the read, directly on the caller's buffer. The view is recorded even when empty,
    // the other two only when requested.
    if (!channel.empty()) fb->newAttribute<std::string>("Channel", channel);
    if (!layer.empty()) fb->newAttribute<std::string>("Layer", layer);
    fb->newAttribute<std::string>("View", view);
}

// Decides which channels to read and in which order, shapes the buffer to match, and then fills it
// by one of two routes: the library's RGBA interface, or slices handed to the pixel reader. The
// order matters: the size check comes before any pixel memory is requested, and the reader's
// finish comes last.
void IOexr::readMultiViewChannelList(const std::string& fileName, const std::string& layer, const std::string& view,
                                     FrameBuffer& frameBuffer, const Imf::MultiPartInputFile& file, int partNumber,
                                     const Imf::ChannelList& channels, bool rgbaOnly, bool convertYRYBY,
                                     bool planar3channel, bool allChannels, bool inheritChannels,
                                     bool noOneChannelPlanes, bool stripAlpha, bool readWindowIsDisplayWindow,
                                     ReadWindow readWindow)
{
    ExrPixelReader reader(file, partNumber, readWindow, readWindowIsDisplayWindow, frameBuffer);

    // This list is sorted, filtered and possibly replaced, while the two below keep the file's
    // order for the descriptive attributes.
    StringVector names;
    std::vector<std::string> namesInFile, samplings;
    MultiPartChannels lookup;
    bool lumaChroma = false;
    bool rgba = rgbaOnly;
    int pixelType = -1;
    for (auto i = channels.begin(); i != channels.end(); ++i)
    {
        const std::string name = i.name();
        namesInFile.push_back(name);
        samplings.push_back(exrSamplingText(name, i.channel()));
        names.push_back(name);
        addToMultiPartChannelList(lookup, partNumber, std::string(), name, i.channel());
        // Chroma channels either go through the library's conversion to RGB or are kept as they
        // are in separate planes.
        if (name == "RY" || name == "BY")
        {
            if (convertYRYBY) rgba = true;
            else lumaChroma = true;
        }
        // The last channel sets the type of the whole buffer; the library converts channels stored
        // in another type as it reads. Without channels the value stays -1 and is refused below.
        pixelType = i.channel().type;
    }

    // The sorted position becomes the component index, and it also decides which names survive the
    // cut to four.
    std::stable_sort(names.begin(), names.end(), ChannelComp);

    if (!allChannels && layer.empty() && view.empty())
    {
        const StringVector sorted = names;
        StringVector undotted;
        std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(undotted),
                     [](const std::string& n) { return !LayerOrNamedViewChannel(n); });
        // A file that has only layered channels would leave nothing to read, so then the full list
        // stays.
        if (!undotted.empty()) names = undotted;
        // If the filter leaves a lone alpha while the full list has red, green and blue, those
        // three are put in front of it, making four names.
        if (inheritChannels && sorted.size() >= 2 && names.size() == 1 && alphaIndex(names) == 0 && hasRGB(sorted))
            names = {sorted[size_t(redIndex(sorted))], sorted[size_t(greenIndex(sorted))],
                     sorted[size_t(blueIndex(sorted))], names[0]};
    }

    // Luma and chroma are also three names, but they have been meant for separate planes and must
    // not be sent through the RGBA route.
    if (noOneChannelPlanes && !lumaChroma && names.size() == 3) rgba = true;
    if (rgba)
    {
        // The RGBA interface delivers these components whatever the channels in the file are
        // called, so the names are replaced rather than extended.
        names = {"R", "G", "B"};
        if (!stripAlpha) names.push_back("A");
    }

    // Applies only outside the RGBA route: there the list already has four names, or alpha is
    // being stripped.
    if (inheritChannels && names.size() == 3 && hasRGB(names) && !stripAlpha)
    {
        const std::string alpha = findAnAlpha(file, partNumber, layer, view);
        if (!alpha.empty()) names.push_back(alpha);
    }

    size_t count = names.size();
    // Seven names are cut to four. R, G, B and A with stripping give three, but a fourth channel
    // with another name is kept.
    if (!allChannels && count > 3) count = stripAlpha && isOneAlphaCharacter(names[3]) ? 3 : 4;

    if (pixelType != Imf::UINT && pixelType != Imf::HALF && pixelType != Imf::FLOAT)
        throw ZolFB::Exception("Unsupported exr data type");
    // UINT, HALF and FLOAT are 0, 1 and 2 in the library and become 3, 4 and 5 here.
    const FrameBuffer::DataType dataType = FrameBuffer::DataType(pixelType + 3);

    const bool planar = lumaChroma || (count == 3 && planar3channel);
    const int width = reader.windows().width(), height = reader.windows().height();
    FrameBuffer& fb = reader.buffer();
    std::unique_ptr<ExrPlanarLayout> layout;
    // The RGBA interface may need a row block of four halves per pixel besides the buffer.
    reader.checkBufferSize(rgba ? 16 : std::max<size_t>(count, 4) * FrameBuffer::bytesPerChannel(dataType), fileName);
    // The RGBA route always needs interleaved halves, so it overrides a request for planes.
    if (rgba || !planar)
    {
        fb.restructure(width, height, 0, int(count), rgba ? FrameBuffer::HALF : dataType, nullptr, nullptr,
                       FrameBuffer::NATURAL, true, 0, 0, nullptr, true);
        for (size_t j = 0; j < count; ++j) fb.setChannelName(int(j), names[j]);
    }
    else
    {
        layout.reset(new ExrPlanarLayout(lookup, lumaChroma, noOneChannelPlanes, !stripAlpha));
        layout->restructure(fb, width, height, dataType);
    }

    // These go to the reader's working buffer, which may be a temporary; finish then carries them
    // over to the caller's buffer.
    reader.setColourAndHeaderAttributes(nullptr);
    fb.newAttribute<int>("ChannelsInFile", channelListSize(channels));
    reader.setWrappedText("ChannelNamesInFile", joinNames(namesInFile, ", "));
    reader.setWrappedText("ChannelSamplingInFile", joinNames(samplings, ", "));
    // Lists just the first count names, so channels dropped by the cut above do not appear as
    // read.
    reader.setWrappedText("ChannelsRead", joinNames(StringVector(names.begin(), names.begin() + count), ", "));
    reader.setReadWindowAttribute();
    // Has to follow the shaping, since it walks the planes and may clear their pixels, and has to
    // precede the read, whose result it would otherwise wipe.
    reader.prepareBuffer();

    if (rgba)
    {
        const StringVector views = exrMultiView(file.header(partNumber));
        // The first view in the header's list is the default one, and its channels are looked up
        // without a view name.
        const bool defaultView = view.empty() || (!views.empty() && view == views.front());
        readThroughRgba(reader, fb, fileName, rgbaLayerName(layer, view, defaultView));
    }
    else
    {
        const Imf::PixelType type = Imf::PixelType(pixelType);
        // Interleaved channels share one plane, with component j taking the name at position j.
        if (layout) layout->addSlices(reader, fb, type);
        else
            for (size_t j = 0; j < count; ++j) reader.addSlice(partNumber, names[j], type, fb, int(j), 1, 1);
        reader.readParts(fileName);
    }
    reader.finish();
}

} // namespace ZolFB
