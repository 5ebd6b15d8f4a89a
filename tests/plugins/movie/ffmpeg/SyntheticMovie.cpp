/*
 * Serves a movie computed on request instead of decoded, so a test can work out each expected
 * pixel and audio sample with the same formulas. The constructor turns the shape into the movie
 * info, and later reads take their size, rate and channels from there. Pictures are filled from
 * the pixel formula, while sound goes through a replaceable function that starts out as the sine.
 * The settings for failures, missing pictures and odd formats are looked at on each picture
 * request.
 */
#include "SyntheticMovie.h"

#include <ZolExc/Throw.h>
#include <cmath>

// The multiplication comes before the remainder, so each ramp wraps: x = 90 gives 40 + 180 % 160 =
// 60. The third channel repeats every 25 frames, so frames 3 and 28 both give 44.
uint8_t SyntheticMovie::sample(int x, int y, int channel, int frame)
{
    switch (channel)
    {
    case 0: return uint8_t(40 + x * 2 % 160);
    case 1: return uint8_t(30 + y * 3 % 180);
    case 2: return uint8_t(20 + frame * 8 % 200);
    default: return 255;
    }
}

// The index counts from time zero, not from the window, so neighbouring windows join without a
// jump. Channel 0 sounds at 440 Hz, channel 1 at 880.
float SyntheticMovie::sine(int channel, int64_t index, double rate)
{
    return float(0.5 * std::sin(2.0 * M_PI * 440.0 * (channel + 1) * double(index) / rate));
}

SyntheticMovie::SyntheticMovie(const Shape& shape)
{
    m_info.width = m_info.uncropWidth = shape.width;
    m_info.height = m_info.uncropHeight = shape.height;
    m_info.numChannels = 4;
    m_info.dataType = ZolFB::FrameBuffer::UCHAR;
    m_info.orientation = ZolFB::FrameBuffer::TOPLEFT;
    m_info.start = shape.first;
    m_info.end = shape.last;
    m_info.fps = shape.fps;
    m_info.video = shape.video;
    m_info.audio = shape.audioChannels > 0;
    m_info.audioSampleRate = shape.audioRate;
    const std::vector<ZolAudio::Layout> layouts = ZolAudio::channelLayouts(size_t(shape.audioChannels));
    if (!layouts.empty()) m_info.audioChannels = ZolAudio::layoutChannels(layouts.front());
    const double rate = shape.audioRate;
    // The rate is captured by value because the function outlives the constructor's arguments.
    audio = [rate](int channel, int64_t index) { return sine(channel, index, rate); };
}

void SyntheticMovie::imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers)
{
    // Counted first, so requests that throw or return no picture are included.
    ++pictureRequests;
    if (request.frame == throwAtFrame) ZolExc::throwWith("synthetic source: frame ", request.frame, " is damaged");
    if (noPicture) return;
    // Zero means the width in the info; another value makes the picture disagree with it.
    const int width = pictureWidth ? pictureWidth : m_info.width;
    const ZolFB::FrameBuffer::StringVector names{"R", "G", "B", "A"};
    auto* fb = new ZolFB::FrameBuffer(width, m_info.height, 4, dataType, nullptr, &names, orientation);
    const bool wide = dataType == ZolFB::FrameBuffer::USHORT;
    for (int y = 0; y < fb->height(); ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const uint8_t value = sample(x, y, c, request.frame);
                // 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535.
                if (wide)
                    fb->scanline<uint16_t>(y)[x * 4 + c] = uint16_t(value * 257);
                else
                    fb->scanline<uint8_t>(y)[x * 4 + c] = value;
            }
    buffers.push_back(fb);
}

void SyntheticMovie::identifiersAtFrame(const ReadRequest& request, StringVector& ids)
{
    ids.push_back("synthetic:" + std::to_string(request.frame));
}

size_t SyntheticMovie::audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer)
{
    const double rate = m_info.audioSampleRate;
    // A negative duration counts as zero and yields no samples.
    const size_t samples = size_t(std::llround(std::max(0.0, request.duration) * rate));
    buffer.reconfigure(samples, m_info.audioChannels, rate, request.startTime, 0);
    // Rounded, because a time such as 1/24 s is inexact and truncation could land one sample
    // early.
    const int64_t first = std::llround(request.startTime * rate);
    const size_t channels = m_info.audioChannels.size();
    for (size_t i = 0; i < samples; ++i)
        for (size_t c = 0; c < channels; ++c) buffer.pointer()[i * channels + c] = audio(int(c), first + int64_t(i));
    return samples;
}
