#include "ZolAudio/AudioBuffer.h"

#include <ZolExc/Throw.h>

#include <algorithm>
#include <limits>
#include <new>

namespace ZolAudio {

AudioBuffer::AudioBuffer(std::size_t samples, const ChannelsVector& channels, double rate,
                         double startTime, std::size_t margin)
{
    reconfigure(samples, channels, rate, startTime, margin);
    zero();
}

void AudioBuffer::reconfigure(std::size_t samples, const ChannelsVector& channels, double rate,
                              double startTime, std::size_t margin)
{
    const std::size_t count = channels.size();
    if (count && samples > std::numeric_limits<std::size_t>::max() / sizeof(float) / count)
    {
        ZolExc::throwWith("ZolAudio: an audio buffer of ", samples, " samples of ", count, " channels is too large");
    }
    try
    {
        m_data.resize(samples * count);
    }
    catch (const std::bad_alloc&)
    {
        ZolExc::throwWith("ZolAudio: not enough memory for ", samples, " samples of ", count, " channels");
    }
    m_samples = samples;
    m_channels = channels;
    m_rate = rate;
    m_startTime = startTime;
    m_margin = margin;
}

void AudioBuffer::zero()
{
    std::fill(m_data.begin(), m_data.end(), 0.0f);
}

void interlace(const std::vector<std::vector<float>>& vectors, float* destination, std::size_t first,
               std::size_t count)
{
    const std::size_t n = vectors.size();
    for (std::size_t v = 0; v < n; ++v)
    {
        if (first > vectors[v].size() || count > vectors[v].size() - first)
        {
            ZolExc::throwWith("ZolAudio: interlace of ", count, " floats from ", first, " past the end of a vector of ",
                              vectors[v].size());
        }
        const float* source = vectors[v].data() + first;
        for (std::size_t i = 0; i < count; ++i)
            destination[i * n + v] = source[i];
    }
}

} // namespace ZolAudio
