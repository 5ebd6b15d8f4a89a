#include "SampleAccess.h"
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <cstring>
#include <memory>

namespace ZolFB {

namespace {

struct ChannelSource
{
    const FrameBuffer* plane;
    int channel;
    std::string name;
};

// Every channel of every plane, in plane order (packed planes with their unpacked channels).
std::vector<ChannelSource> allChannels(const FrameBuffer& fb)
{
    std::vector<ChannelSource> channels;
    for (const FrameBuffer* p = &fb; p; p = p->nextPlane())
    {
        const FrameBuffer::StringVector names = detail::unpackedNames(*p);
        for (size_t c = 0; c < names.size(); ++c) channels.push_back({p, int(c), names[c]});
    }
    return channels;
}

FrameBuffer::DataType sampleType(const FrameBuffer& plane)
{
    return detail::isPacked(plane.dataType()) ? FrameBuffer::FLOAT : plane.dataType();
}

// One type that holds every source: the common type, else the widest float.
FrameBuffer::DataType commonType(const std::vector<ChannelSource>& sources)
{
    FrameBuffer::DataType type = sampleType(*sources.front().plane);
    bool anyDouble = false;
    for (const ChannelSource& s : sources)
    {
        const FrameBuffer::DataType t = sampleType(*s.plane);
        anyDouble = anyDouble || t == FrameBuffer::DOUBLE;
        if (t != type) type = FrameBuffer::FLOAT;
    }
    return anyDouble ? FrameBuffer::DOUBLE : type;
}

// A new interleaved buffer of width x height with the given channels; a source
// plane of another size is sampled at the nearest sample.
FrameBuffer* gather(const FrameBuffer& fb, const std::vector<ChannelSource>& sources, int width, int height)
{
    const FrameBuffer::DataType type = commonType(sources);
    FrameBuffer::StringVector names;
    for (const ChannelSource& s : sources) names.push_back(s.name);
    std::unique_ptr<FrameBuffer> result(new FrameBuffer);
    result->restructure(width, height, 0, int(names.size()), type, nullptr, &names, fb.orientation());
    result->copyMetaFrom(fb);
    result->setYUV(fb.isYUV() || fb.dataType() == FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8 ||
                   fb.dataType() == FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8);

    const size_t bpc = FrameBuffer::bytesPerChannel(type);
    for (size_t c = 0; c < sources.size(); ++c)
    {
        const FrameBuffer& plane = *sources[c].plane;
        const bool sameBytes = plane.dataType() == type && type != FrameBuffer::BIT;
        for (int y = 0; y < height; ++y)
        {
            const int py = int((long long)y * plane.height() / height);
            unsigned char* out = result->scanline<unsigned char>(y) + c * bpc;
            for (int x = 0; x < width; ++x)
            {
                const int px = int((long long)x * plane.width() / width);
                if (sameBytes)
                    std::memcpy(out + size_t(x) * result->bytesPerPixel(),
                                plane.scanline<unsigned char>(py) + size_t(px) * plane.bytesPerPixel() +
                                    size_t(sources[c].channel) * bpc,
                                bpc);
                else
                    detail::writeSample(*result, x, y, int(c), detail::readSample(plane, px, py, sources[c].channel));
            }
        }
    }
    return result.release();
}

void requireFlatPlanes(const FrameBuffer& fb, const char* what)
{
    for (const FrameBuffer* p = &fb; p; p = p->nextPlane())
    {
        if (p->depth() > 1)
        {
            ZolExc::throwWith<UnsupportedException>(what, ": frame buffers with depth are not supported");
        }
        if (p->dataType() == FrameBuffer::UNSET)
        {
            ZolExc::throwWith<Exception>(what, ": the frame buffer has no data type yet");
        }
    }
}

} // namespace

FrameBuffer* mergePlanes(FrameBuffer* fb)
{
    return const_cast<FrameBuffer*>(mergePlanes(const_cast<const FrameBuffer*>(fb)));
}

const FrameBuffer* mergePlanes(const FrameBuffer* fb)
{
    detail::requireBuffer(fb, "mergePlanes");
    if (!fb->nextPlane()) return fb;
    requireFlatPlanes(*fb, "mergePlanes");
    const std::vector<ChannelSource> sources = allChannels(*fb);
    if (sources.empty()) throw Exception("mergePlanes: the frame buffer has no channels");
    return gather(*fb, sources, fb->width(), fb->height());
}

FrameBuffer* channelMap(const FrameBuffer* fb, const std::vector<std::string>& names)
{
    detail::requireBuffer(fb, "channelMap");
    if (names.empty()) throw Exception("channelMap: no channel names given");
    requireFlatPlanes(*fb, "channelMap");
    const std::vector<ChannelSource> channels = allChannels(*fb);
    std::vector<ChannelSource> chosen;
    for (const std::string& name : names)
    {
        const ChannelSource* found = nullptr;
        for (const ChannelSource& s : channels)
            if (s.name == name)
            {
                found = &s;
                break;
            }
        if (!found) ZolExc::throwWith<Exception>("channelMap: the frame buffer has no channel \"", name, "\"");
        chosen.push_back(*found);
    }
    return gather(*fb, chosen, fb->width(), fb->height());
}

std::vector<FrameBuffer*> split(const FrameBuffer* fb)
{
    detail::requireBuffer(fb, "split");
    requireFlatPlanes(*fb, "split");
    std::vector<FrameBuffer*> result;
    try
    {
        for (const ChannelSource& s : allChannels(*fb))
        {
            result.push_back(gather(*fb, {s}, s.plane->width(), s.plane->height()));
            result.back()->setYUV(false);
            result.back()->setYRYBY(false);
        }
    }
    catch (...)
    {
        for (FrameBuffer* f : result) delete f;
        throw;
    }
    return result;
}

} // namespace ZolFB
