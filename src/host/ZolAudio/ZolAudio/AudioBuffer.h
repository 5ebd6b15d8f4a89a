#ifndef ZOLAUDIO_AUDIOBUFFER_H
#define ZOLAUDIO_AUDIOBUFFER_H

#include "ZolAudio/Channels.h"

#include <cstddef>
#include <vector>

namespace ZolAudio {

// Interleaved float samples with their channels, rate and start time.
class AudioBuffer
{
  public:
    AudioBuffer() = default;
    // `samples` sample frames of `channels`, all 0. `margin` is stored for
    // the caller (sample frames at each end beyond the wanted window, part of
    // the count). Throws ZolExc::Exception when the size cannot be held.
    AudioBuffer(std::size_t samples, const ChannelsVector& channels, double rate, double startTime,
                std::size_t margin = 0);

    // Takes a new shape; the content is unspecified until written or zeroed.
    void reconfigure(std::size_t samples, const ChannelsVector& channels, double rate, double startTime,
                     std::size_t margin = 0);
    void zero();

    float* pointer() { return m_data.data(); }
    const float* pointer() const { return m_data.data(); }
    // Sample frames.
    std::size_t size() const { return m_samples; }
    std::size_t sizeInFloats() const { return m_data.size(); }
    std::size_t numChannels() const { return m_channels.size(); }
    const ChannelsVector& channels() const { return m_channels; }
    double rate() const { return m_rate; }
    double startTime() const { return m_startTime; }
    std::size_t margin() const { return m_margin; }

  private:
    std::vector<float> m_data;
    std::size_t m_samples = 0;
    ChannelsVector m_channels;
    double m_rate = 0.0;
    double m_startTime = 0.0;
    std::size_t m_margin = 0;
};

// Interleaves: destination[i * n + v] = vectors[v][first + i] for i below
// `count`, n being the number of vectors (one vector: a plain copy). Throws
// ZolExc::Exception when a vector holds fewer than first + count floats.
void interlace(const std::vector<std::vector<float>>& vectors, float* destination, std::size_t first,
               std::size_t count);

} // namespace ZolAudio

#endif
