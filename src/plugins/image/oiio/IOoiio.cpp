/*
 * Describes and reads images for the host through OpenImageIO. Both paths open an OiioReader on
 * the file. A description steps through the subimages to count them and, when there are at least
 * two, lists them under numbered names. A read takes such a name back, turns it into an index and
 * moves the reader there before filling the buffer, because the buffer's shape and metadata come
 * from the reader's current subimage. The names made for the lists and the patterns that parse
 * them must therefore stay in step.
 */
#include "OIIO/IOoiio.h"

#include "OIIO/OiioAttributes.h"
#include "OiioReader.h"
#include "OiioTypes.h"

#include <ZolExc/Throw.h>

#include <cstdio>
#include <optional>

namespace ZolFB {

namespace {

struct OiioFileType
{
    const char* extension;
    const char* description;
    unsigned int capabilities;
};

// One row per extension, so a format with several extensions repeats its description. The
// constructor registers the rows in this order.
const OiioFileType oiioFileTypes[] = {
    {"psd", "Adobe Photoshop", 4},
    {"pic", "Kelmarro PIC", 4},
    {"tga", "TARGA", 12},
    {"targa", "TARGA", 12},
    {"sgi", "SGI image", 12},
    {"jpg", "JPEG image", 12},
    {"jpeg", "JPEG image", 12},
    {"bw", "SGI image", 12},
    {"rgb", "SGI image", 12},
    {"rgba", "SGI image", 12},
    {"inta", "SGI image", 12},
    {"int", "SGI image", 12},
    {"pnm", "PNM", 12},
    {"fits", "FITS", 12},
    {"dpx", "SMPTE DPX", 12},
    {"cin", "Kodak Cineon", 12},
    {"cineon", "Kodak Cineon", 8},
    {"webp", "Google WebP", 12},
    {"ptex", "Disney PTex", 4},
    {"ptx", "Disney PTex", 4},
    {"rla", "Orvello RLA", 12},
    {"iff", "IFF", 12},
    {"bmp", "Windows Bitmap", 12},
    {"dds", "Direct Draw Surface", 12},
    {"gif", "Graphics Interchange Format", 4},
    {"ico", "Palette", 4},
    {"pbm", "Portable Network Graphics", 12},
    {"pgm", "Portable Network Graphics", 12},
    {"ppm", "Portable Network Grapics", 12},
    {"j2k", "JPEG-2000 Codestream", 4},
    {"jpt", "JPT-stream (JPEG 2000, JPIP)", 4},
    {"jp2", "JPEG-2000 Image", 4},
};

// The subimage index a request names ("Layer N" for Photoshop documents,
// "View N" otherwise; 0 when the name has no number), or none.
std::optional<int> requestedSubimage(const FrameBufferIO::ReadRequest& request, bool photoshop, std::string& name)
{
    // Subimages are layers in a Photoshop document and views elsewhere, so the request's other
    // list is ignored. Only the first name counts: views "View 2" and "View 5" give index 2.
    const FrameBufferIO::StringVector& names = photoshop ? request.layers : request.views;
    if (names.empty()) return std::nullopt;
    name = names.front();
    int index = 0;
    // A name that does not fit the pattern gives index 0 but is still handed back as it was asked
    // for: "View 3" gives 3, "left" gives 0. "View -1" gives -1, which readImage refuses.
    if (std::sscanf(name.c_str(), photoshop ? "Layer %d" : "View %d", &index) != 1) index = 0;
    return index;
}

// The channels every layer or view lists: those of the last subimage.
FBInfo::ChannelInfos subimageChannels(const OIIO::ImageSpec& last, FrameBuffer::DataType described)
{
    // The list of formats may be indexed by channel only when it has one entry for each;
    // OpenImageIO leaves it empty when all channels share a format.
    const bool perChannel = last.channelformats.size() == size_t(last.nchannels);
    FBInfo::ChannelInfos channels;
    FrameBuffer::DataType previous = described;
    for (int c = 0; c < last.nchannels; ++c)
    {
        FrameBuffer::DataType type = described;
        // The last type found is carried forward, so half, unmatched, float is listed as HALF,
        // HALF, FLOAT. An unmatched first channel takes the type described for the whole image.
        if (perChannel) previous = type = channelType(last.channelformats[size_t(c)], previous);
        channels.push_back({last.channelnames[size_t(c)], type});
    }
    return channels;
}

void describeSubimages(FBInfo& info, int count, const OIIO::ImageSpec& last, bool photoshop)
{
    const FBInfo::ChannelInfos channels = subimageChannels(last, info.dataType);
    for (int j = 0; j < count; ++j)
    {
        if (photoshop)
        {
            const std::string name = "Layer " + std::to_string(j);
            info.layers.push_back(name);
            // All layers share one view, which the first pass creates and later passes leave
            // alone. Three subimages give one view holding "Layer 0" to "Layer 2", where other
            // formats give three views without layers.
            info.views.resize(1);
            info.views.front().layers.push_back({name, channels});
        }
        else
        {
            const std::string name = "View " + std::to_string(j);
            info.viewNames.push_back(name);
            info.views.push_back({name, {}, channels});
        }
    }
}

} // namespace

IOoiio::IOoiio() : FrameBufferIO("IOoiio", "n")
{
    for (const OiioFileType& t : oiioFileTypes) addType(t.extension, t.description, t.capabilities, {});
}

std::string IOoiio::about() const
{
    return "OpenImageIO: " + std::to_string(OIIO_VERSION_MAJOR) + "." + std::to_string(OIIO_VERSION_MINOR) + "." +
           std::to_string(OIIO_VERSION_PATCH);
}

void IOoiio::getImageInfo(const std::string& path, FBInfo& info) const
{
    OiioReader reader(path);
    const bool photoshop = reader.isPhotoshop();
    // This has to be a copy, because the seeks below change what the reader's spec() refers to.
    const OIIO::ImageSpec first = reader.spec();
    info.width = first.width;
    info.height = first.height;
    info.numChannels = first.nchannels;
    info.dataType = describedType(first.format);
    for (int c = 0; c < first.nchannels; ++c)
        info.channelInfos.push_back({first.channelnames[size_t(c)], info.dataType});
    info.orientation = orientationOf(first.get_int_attribute("Orientation", 1));
    setAlphaType(info.proxy, photoshop);
    readAttrs(info.proxy, first);

    int count = 1;
    OIIO::ImageSpec last = first;
    // Subimages are counted by seeking until a seek fails. With three of them, indices 1 and 2
    // succeed and 3 fails, so count ends at 3 and last holds the spec of index 2.
    while (reader.seek(count))
    {
        last = reader.spec();
        ++count;
    }
    if (count >= 2) describeSubimages(info, count, last, photoshop);
}

void IOoiio::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const
{
    OiioReader reader(path);
    const bool photoshop = reader.isPhotoshop();
    std::string name;
    const std::optional<int> requested = requestedSubimage(request, photoshop, name);
    // Without a request no seek is needed: opening the file left the reader at its first subimage.
    const int subimage = requested.value_or(0);
    // OpenImageIO accepts some negative indices: they name no subimage.
    if (requested && (subimage < 0 || !reader.seek(subimage)))
        ZolExc::throwWith<IOException>("OIIO: failed to find subimage ", subimage);
    reader.readInto(fb, subimage);
    readAttrs(fb, reader.spec());
    setAlphaType(fb, photoshop);
    // A read that named nothing gets no subimage attributes, although it delivered index 0.
    if (!requested) return;
    fb.newAttribute("OIIO/subimage", subimage);
    fb.newAttribute(photoshop ? "Layer" : "View", name);
}

void IOoiio::writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const
{
    FrameBufferIO::writeImage(fb, path, request);
}

} // namespace ZolFB
