// The host's audio, one frame's share at a time, placed on the board's
// timeline with each new picture.
#include "DeckLinkVideoDevice.h"

#include "DeckLinkAudio.h"

#include <ZolExc/Throw.h>

#include <algorithm>
#include <cstring>

namespace BmdOutput {

// Fills one of two blocks while the other keeps the audio filled before it. A null pointer turns
// audio off until samples come again.
void DeckLinkVideoDevice::transferAudio(void* samples, size_t count) const
{
    const std::lock_guard<std::mutex> lock(m_audioMutex);
    if (!samples)
    {
        m_hasAudio = false;
        return;
    }
    m_hasAudio = true;
    std::vector<unsigned char>& block = m_audioBuffers[m_audioBufferIndex];
    // Blocks are empty outside a run, and the index must not move then.
    if (block.empty()) return;
    const size_t frameBytes = m_audioChannels * m_audioBytesPerSample;
    // Samples beyond the block's room are dropped, and a short delivery is padded with silence
    // below.
    const size_t copied = std::min(count, m_audioBlockSamples) * frameBytes;
    std::memcpy(block.data(), samples, copied);
    std::memset(block.data() + copied, 0, block.size() - copied);
    m_audioBufferIndex ^= 1;
}

// The caller holds m_audioMutex, which is not recursive, so locking it here would deadlock.
void DeckLinkVideoDevice::scheduleAudio(int64_t position) const
{
    if (!m_hasAudio) return;
    // The block filled last.
    std::vector<unsigned char>& block = m_audioBuffers[m_audioBufferIndex ^ 1];
    if (block.empty()) return;
    // At 1001/60000, position 2 takes 801 samples starting at sample 1601.
    const size_t samples = audioSamplesForFrame(position, m_frameDuration, m_timeScale);
    if (m_outputDevice->ScheduleAudioSamples(block.data(), uint32_t(samples),
                                             audioStreamTime(position, m_frameDuration, m_timeScale), 48000,
                                             nullptr) != S_OK)
        ZolExc::throwWith("Failed to perform audio transfers.");
}

} // namespace BmdOutput
