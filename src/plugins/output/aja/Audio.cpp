// Embedded audio: each frame's samples travel in the frame's slot, spread
// over the board's audio channels.
#include "KonaVideoDevice.h"

#include <ntv2/Formats.h>

#include <iostream>

namespace AjaOutput {

// Rounds the chosen format's channel count up to 6, 8 or 16: a format of 2 channels gives 6, one
// of 7 gives 8 and one of 10 gives 16.
size_t KonaVideoDevice::audioFormatChannelCountForCard() const
{
    const size_t channels = audioFormats()[m_audioFormatIndex].numChannels;
    return channels > 8 ? 16 : channels > 6 ? 8 : 6;
}

// Fills both the caller's list and m_audioFrameSizes with the sample counts of five successive
// frames. Five are needed because some rates do not divide evenly: at 29.97 frames and 48 kHz a
// frame lasts 1601.6 samples, so the counts vary and add up to 8008 over five frames.
void KonaVideoDevice::audioFrameSizeSequence(std::vector<size_t>& sizes) const
{
    const NTV2FrameRate rate = GetNTV2FrameRateFromVideoFormat(m_currentVideo.format);
    sizes.resize(5);
    m_audioFrameSizes.resize(5);
    ULWord smpte372 = 0;
    if (m_card) m_card->GetSmpte372(smpte372, NTV2_CHANNEL1);
    const bool hz96 = m_canDoAudio96K && audioFormats()[m_audioFormatIndex].hz == 96000.0;
    const NTV2AudioRate audioRate = hz96 ? NTV2_AUDIO_96K : NTV2_AUDIO_48K;
    for (ULWord k = 0; k < 5; ++k)
        sizes[k] = m_audioFrameSizes[k] = GetAudioSamplesPerFrame(rate, audioRate, k, smpte372 != 0);
}

void KonaVideoDevice::transferAudio(void* samples, size_t frames) const
{
    if (!m_deviceOpen || !m_bound || m_videoChannels.empty()) return;
    const size_t sourceChannels = audioFormats()[m_audioFormatIndex].numChannels;
    if (sourceChannels == 0 || (frames > 0 && !samples)) return;
    const int32_t* source = static_cast<const int32_t*>(samples);

    lockDevice(true, "AUDIO");
    // The audio goes to the slot the next transfer call fills, so a frame's audio has to be given
    // before its image. The lock keeps index and count from the same moment.
    const size_t index = m_writeIndex;
    const size_t frameCount = m_frameCount;
    lockDevice(false, "");

    std::vector<int32_t> first;
    for (size_t i = 0; i < m_videoChannels.size(); ++i)
    {
        VideoChannel& channel = *m_videoChannels[i];
        ULWord boardChannels = 0;
        m_card->GetNumberAudioChannels(boardChannels, NTV2_AUDIOSYSTEM_1);
        // Until the board runs, frames go out without what is given here.
        if (channel.publishedState != NTV2_AUTOCIRCULATE_RUNNING) return;
        FrameData& slot = channel.frames[index];
        slot.lockAudio("AUDIO");
        std::vector<int32_t>& audio = slot.audioData;
        // Later channels repeat the first channel's samples from a copy, so that slot's mutex need
        // not be held across the loop.
        if (i > 0)
        {
            audio = first;
        }
        else if (frames > 0)
        {
            audio.resize(frames * boardChannels);
            // Source channels repeat across the board's: with 2 source and 8 board channels, board
            // channel 5 takes source channel 5 % 2 = 1. Source channels beyond the board's count
            // are dropped.
            for (size_t j = 0; j < frames; ++j)
                for (size_t k = 0; k < boardChannels; ++k)
                    audio[j * boardChannels + k] = source[j * sourceChannels + k % sourceChannels];
        }
        else
        {
            // A call with no frames queues silence, sized by the frame's place in the five-frame
            // sequence, so frame 7 uses entry 2.
            std::vector<size_t> sizes;
            audioFrameSizeSequence(sizes);
            audio.assign(m_audioFrameSizes[frameCount % m_audioFrameSizes.size()] * boardChannels, 0);
        }
        if ((i > 0 || frames > 0) && reinterpret_cast<uintptr_t>(audio.data()) % 16 != 0)
            std::cout << "NOT ALIGNED" << std::endl;
        if (i == 0) first = audio;
        slot.audioMutex.unlock();
    }
}

} // namespace AjaOutput
