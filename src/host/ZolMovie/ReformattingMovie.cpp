/*
 * Wraps a source movie and reshapes what it delivers. The setters edit a private copy of the
 * source's description, while the source's own info() stays the reference for input timing and
 * audio rate. A picture request is mapped to a source frame, fetched, then converted, resized and
 * reoriented into a new buffer. An audio request is fetched at the source's rate, then mixed and
 * interpolated to the output rate. Setters should run before the requests they are meant to
 * affect.
 */
#include <ZolMovie/ReformattingMovie.h>

#include <ZolFB/Operations.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ZolMovie {

using ZolFB::FrameBuffer;

namespace {

// Bytes of the value 1.0 (full scale) of one sample of `type`, for an added alpha.
std::vector<unsigned char> opaqueSample(FrameBuffer::DataType type)
{
    // The 0xff fill already is full scale for unsigned types; the switch overwrites it for the
    // floating-point ones.
    std::vector<unsigned char> bytes(FrameBuffer::bytesPerChannel(type), 0xff);
    auto store = [&bytes](const auto value) { std::memcpy(bytes.data(), &value, sizeof value); };
    switch (type)
    {
    // 0x3c00 is 1.0 as a half float: an exponent field of 15, equal to the bias, and a zero
    // mantissa.
    case FrameBuffer::HALF: store(uint16_t(0x3c00)); break;
    case FrameBuffer::FLOAT: store(1.0f); break;
    case FrameBuffer::DOUBLE: store(1.0); break;
    default: break; // unsigned types: all bits set
    }
    return bytes;
}

// A one-plane buffer of `source`'s type with the named channels picked from
// it, resampled (nearest) to width x height.
FrameBuffer* pickAndResize(const FrameBuffer& source, const std::vector<std::string>& names, int width,
                           int height)
{
    const FrameBuffer::DataType type = source.dataType();
    const size_t sampleBytes = FrameBuffer::bytesPerChannel(type);
    const size_t sourcePixelBytes = source.bytesPerPixel();
    std::vector<int> picks;
    // A negative index marks a name the source lacks; the copy loop fills that channel with opaque
    // alpha or zero.
    for (const std::string& name : names) picks.push_back(source.channelIndex(name));
    const std::vector<unsigned char> opaque = opaqueSample(type);

    // The smart pointer frees the buffer if anything throws before release().
    std::unique_ptr<FrameBuffer> out(new FrameBuffer);
    out->restructure(width, height, 0, static_cast<int>(names.size()), type, nullptr, &names,
                     source.orientation(), true, 0, 0, nullptr, true);
    for (int y = 0; y < height; ++y)
    {
        // The 64-bit product cannot overflow, and the result stays below source.height(): for 1080
        // rows shown as 540, y = 539 reads row 1078.
        const int sy = static_cast<int>(int64_t(y) * source.height() / height);
        const unsigned char* row = source.scanline<unsigned char>(sy);
        unsigned char* target = out->scanline<unsigned char>(y);
        for (int x = 0; x < width; ++x)
        {
            // Evaluated left to right, so the division yields a whole pixel index before it is
            // scaled to bytes. Reordering the factors could land inside a pixel. For 4 pixels
            // shown as 3, x = 1 gives 4 / 3 = 1.
            const unsigned char* pixel = row + int64_t(x) * source.width() / width * sourcePixelBytes;
            for (size_t c = 0; c < picks.size(); ++c, target += sampleBytes)
            {
                if (picks[c] >= 0)
                    std::memcpy(target, pixel + picks[c] * sampleBytes, sampleBytes);
                else if (names[c] == "A")
                    std::memcpy(target, opaque.data(), sampleBytes);
                else
                    std::memset(target, 0, sampleBytes);
            }
        }
    }
    return out.release();
}

bool bottomFirst(FrameBuffer::Orientation o) { return o == FrameBuffer::NATURAL || o == FrameBuffer::BOTTOMRIGHT; }
bool rightToLeft(FrameBuffer::Orientation o) { return o == FrameBuffer::TOPRIGHT || o == FrameBuffer::BOTTOMRIGHT; }

} // namespace

// The source is dereferenced here and kept as a plain pointer, so it must not be null and must
// outlive this object.
ReformattingMovie::ReformattingMovie(Movie* source) : m_source(source), m_orientation(source->info().orientation)
{
    m_info = source->info();
}

void ReformattingMovie::setOutputResolution(int width, int height)
{
    // At least 1, because reformat() takes a width or height of 0 as "use the image's own".
    m_info.width = m_info.uncropWidth = std::max(1, width);
    m_info.height = m_info.uncropHeight = std::max(1, height);
    m_info.uncropX = m_info.uncropY = 0;
}

void ReformattingMovie::setFPS(float fps)
{
    const MovieInfo& in = m_source->info();
    if (fps <= 0.0f) return;
    m_info.fps = fps;
    if (in.fps > 0.0f)
    {
        // Keeps the running time: 10 frames going from 24 to 30 fps give 12.5, rounded up to 13,
        // so a movie starting at 1 ends at 13. The small subtraction stops rounding noise from
        // adding a frame to an exact result.
        const double frames = double(in.end - in.start + 1) * fps / in.fps;
        m_info.end = m_info.start + std::max(1, int(std::ceil(frames - 1e-9))) - 1;
    }
}

void ReformattingMovie::setAudio(float rate, size_t frameSize, const ZolAudio::ChannelsVector& channels)
{
    m_info.audioSampleRate = rate;
    m_info.audioChannels = channels;
    m_audioFrameSize = frameSize;
}

int ReformattingMovie::sourceFrame(int frame) const
{
    const MovieInfo& in = m_source->info();
    // With equal or unknown rates the number passes through unclamped, so the source sees
    // out-of-range frames as they were asked for.
    if (in.fps <= 0.0f || m_info.fps <= 0.0f || in.fps == m_info.fps) return frame;
    const double seconds = double(frame - m_info.start) / m_info.fps;
    // From 24 to 30 fps with both starting at 1, frame 6 lies 5/30 s in, which is 4 source frames,
    // so source frame 5 is picked. The small addition keeps a product just under 4 from falling to
    // 3.
    const int picked = in.start + int(std::floor(seconds * in.fps + 1e-6));
    // std::clamp needs in.start <= in.end.
    return std::clamp(picked, in.start, in.end);
}

Movie::ReadRequest ReformattingMovie::sourceRequest(const ReadRequest& request) const
{
    ReadRequest mapped = request;
    mapped.frame = sourceFrame(request.frame);
    return mapped;
}

void ReformattingMovie::imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers)
{
    FrameBufferVector images;
    m_source->imagesAtFrame(sourceRequest(request), images);
    // Takes ownership of the source's pictures so they are freed on return or on a throw. That is
    // possible because reformat() returns a separate buffer.
    std::vector<std::unique_ptr<FrameBuffer>> owned(images.begin(), images.end());
    for (const auto& image : owned) buffers.push_back(reformat(image.get()));
}

void ReformattingMovie::identifiersAtFrame(const ReadRequest& request, StringVector& ids)
{
    m_source->identifiersAtFrame(sourceRequest(request), ids);
}

FrameBuffer* ReformattingMovie::reformat(const FrameBuffer* image) const
{
    // Each step may hand back its argument; keep only what was made here.
    std::unique_ptr<const FrameBuffer> rgbOwner;
    const FrameBuffer* rgb = ZolFB::convertToRGB(image);
    if (rgb != image) rgbOwner.reset(rgb);

    std::unique_ptr<const FrameBuffer> mergedOwner;
    // pickAndResize() reads interleaved pixels through one scanline pointer, so the planes must be
    // merged before it runs.
    const FrameBuffer* merged = ZolFB::mergePlanes(rgb);
    if (merged != rgb) mergedOwner.reset(merged);

    std::unique_ptr<const FrameBuffer> convertedOwner;
    const FrameBuffer* converted = merged;
    if (m_dataType != FrameBuffer::UNSET && m_dataType != merged->dataType())
    {
        converted = ZolFB::copyConvert(merged, m_dataType);
        if (converted != merged) convertedOwner.reset(converted);
    }

    // Names are read after the conversions, so the default set is that of the RGB picture.
    const std::vector<std::string> names = m_channelNames.empty() ? converted->channelNames() : m_channelNames;
    const int width = m_info.width > 0 ? m_info.width : converted->width();
    const int height = m_info.height > 0 ? m_info.height : converted->height();
    FrameBuffer* out = pickAndResize(*converted, names, width, height);
    // Metadata comes from the original image, not from the converted intermediates.
    out->copyMetaFrom(*image);
    out->clearUncrop();

    const FrameBuffer::Orientation from = image->orientation();
    // Rows and columns are compared separately: NATURAL to TOPRIGHT differs in both and so needs a
    // flip and a flop. The new orientation is set last, once the pixels match it.
    if (bottomFirst(from) != bottomFirst(m_orientation)) ZolFB::flip(out);
    if (rightToLeft(from) != rightToLeft(m_orientation)) ZolFB::flop(out);
    out->setOrientation(m_orientation);
    return out;
}

void ReformattingMovie::audioConfigure(const AudioConfiguration& configuration)
{
    // The base keeps its copy, and the source needs the same settings for its own audio.
    Movie::audioConfigure(configuration);
    m_source->audioConfigure(configuration);
}

size_t ReformattingMovie::audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer)
{
    const MovieInfo& in = m_source->info();
    const double outRate = m_info.audioSampleRate > 0 ? m_info.audioSampleRate : in.audioSampleRate;
    const double inRate = in.audioSampleRate > 0 ? in.audioSampleRate : outRate;
    const ZolAudio::ChannelsVector& outChannels = m_info.audioChannels;

    AudioReadRequest sourceRequest = request;
    // Rescaled so the margin spans the same time at the source's rate: 480 samples at 48000 become
    // 441 at 44100.
    sourceRequest.margin = int(std::lround(request.margin * inRate / outRate));
    // The source delivers its own channels at its own rate.
    ZolAudio::AudioBuffer source(0, in.audioChannels, inRate, request.startTime, 0);
    m_source->audioFillBuffer(sourceRequest, source);

    const size_t samples =
        size_t(std::llround(std::max(0.0, request.duration) * outRate)) + 2 * size_t(std::max(0, request.margin));
    buffer.reconfigure(samples, outChannels, outRate, request.startTime, 0);
    buffer.zero();
    // The zeroed buffer serves as silence. Leaving here also keeps size() - 1 below from wrapping
    // around.
    if (source.size() == 0 || source.numChannels() == 0) return samples;

    // Per output channel, every input channel that feeds it and its weight.
    ZolAudio::ChannelsMap map;
    ZolAudio::initChannelsMap(source.channels(), outChannels, map);
    std::vector<std::vector<ZolAudio::ChannelWeight>> feeds(outChannels.size());
    for (size_t c = 0; c < outChannels.size(); ++c)
    {
        auto found = map.find(outChannels[c]);
        // An output channel without a map entry keeps an empty feed list and stays silent.
        if (found == map.end()) continue;
        feeds[c] = found->second.direct;
        feeds[c].insert(feeds[c].end(), found->second.mixed.begin(), found->second.mixed.end());
    }

    const float* in0 = source.pointer();
    const size_t inChannels = source.numChannels();
    float* out = buffer.pointer();
    for (size_t i = 0; i < samples; ++i)
    {
        // Linear interpolation between the two nearest source samples.
        const double position = double(i) * inRate / outRate;
        // At 24000 in and 48000 out, sample 1 sits at position 0.5, so a = 0, b = 1 and t = 0.5.
        // Past the end a and b are both the last sample, which is then held whatever t is.
        const size_t a = std::min(size_t(position), source.size() - 1);
        const size_t b = std::min(a + 1, source.size() - 1);
        const float t = float(position - double(a));
        for (size_t c = 0; c < outChannels.size(); ++c)
        {
            float value = 0.0f;
            for (const ZolAudio::ChannelWeight& w : feeds[c])
            {
                const float va = in0[a * inChannels + w.input];
                const float vb = in0[b * inChannels + w.input];
                value += w.weight * (va + (vb - va) * t);
            }
            out[i * outChannels.size() + c] = value;
        }
    }
    return samples;
}

} // namespace ZolMovie
