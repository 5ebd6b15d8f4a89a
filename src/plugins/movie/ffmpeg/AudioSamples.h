#ifndef MOVIEFFMPEG_AUDIOSAMPLES_H
#define MOVIEFFMPEG_AUDIOSAMPLES_H

#include "SafeNumbers.h"

#include <ZolAudio/AudioBuffer.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace ZolMovie {
namespace FFmpeg {

// One float sample as an encoder's sample type: x * scale + offset, truncated
// toward zero and clamped to an integer type's range (an over-range sample
// clips instead of wrapping); NaN is silence.
template <typename T>
T encodedSample(double value)
{
    if constexpr (std::is_floating_point<T>::value)
        return std::isnan(value) ? T(0) : T(value);
    else
        return clampedCast<T>(value);
}

// Converts the first `samples` sample frames of `buffer`'s interleaved floats
// into `channels` channels of T at `out`, planar (channel j at out + j *
// samples * sizeof(T)) or interleaved. Sample frames the buffer lacks are
// silence. With another channel count than the buffer's, every output channel
// takes the mean of the buffer's channels.
template <typename T>
void translateXQAudio(int channels, const ZolAudio::AudioBuffer& buffer, size_t samples, double scale,
                      double offset, bool planar, uint8_t* out)
{
    T* const target = reinterpret_cast<T*>(out);
    const size_t inChannels = buffer.numChannels();
    const size_t available = buffer.size() < samples ? buffer.size() : samples;
    const float* in = buffer.pointer();
    const auto converted = [&](float sample) { return std::isnan(sample) ? offset : sample * scale + offset; };
    for (size_t i = 0; i < samples; ++i)
    {
        const float* frame = in + i * inChannels;
        double mixed = offset;
        if (size_t(channels) != inChannels && i < available && inChannels > 0)
        {
            mixed = 0.0;
            for (size_t c = 0; c < inChannels; ++c) mixed += converted(frame[c]) / double(inChannels);
        }
        for (int j = 0; j < channels; ++j)
        {
            double value = offset;
            if (i < available) value = size_t(channels) == inChannels ? converted(frame[j]) : mixed;
            target[planar ? size_t(j) * samples + i : i * size_t(channels) + size_t(j)] = encodedSample<T>(value);
        }
    }
}

// Converts with the scale and offset of the encoder's sample format, into the
// layout that format has. False for a format no converter serves.
inline bool translateForFormat(AVSampleFormat format, int channels, const ZolAudio::AudioBuffer& buffer,
                               size_t samples, uint8_t* out)
{
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    switch (av_get_packed_sample_fmt(format))
    {
    case AV_SAMPLE_FMT_U8: translateXQAudio<uint8_t>(channels, buffer, samples, 128, 128, planar, out); return true;
    case AV_SAMPLE_FMT_S16: translateXQAudio<int16_t>(channels, buffer, samples, 32767, 0, planar, out); return true;
    case AV_SAMPLE_FMT_S32:
        translateXQAudio<int32_t>(channels, buffer, samples, 2147483647.0, 0, planar, out);
        return true;
    case AV_SAMPLE_FMT_FLT: translateXQAudio<float>(channels, buffer, samples, 1, 0, planar, out); return true;
    case AV_SAMPLE_FMT_DBL: translateXQAudio<double>(channels, buffer, samples, 1, 0, planar, out); return true;
    default: return false;
    }
}

} // namespace FFmpeg
} // namespace ZolMovie

#endif
