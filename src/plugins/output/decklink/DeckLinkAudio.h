#ifndef BMDOUTPUT_DECKLINKAUDIO_H
#define BMDOUTPUT_DECKLINKAUDIO_H

#include <DeckLinkAPI.h>
#include <ZolAudio/Channels.h>
#include <ZolAudio/Format.h>

#include <cstddef>
#include <cstdint>

namespace BmdOutput {

// An audio format the boards play, always at 48 kHz.
struct DeckLinkAudioFormat
{
    double hz;
    uint32_t sampleRate;
    ZolAudio::Format format;
    // Bits per sample on the board: the 24-bit formats travel in 32-bit samples.
    uint32_t sampleType;
    size_t channels;
    ZolAudio::Layout layout;
    const char* description;
};

constexpr size_t numAudioFormatRows = 5;
extern const DeckLinkAudioFormat audioFormats[numAudioFormatRows];

// Frames of the audio cadence: five frames hold a whole number of samples
// at every rate the boards play (4004 at 59.94 Hz).
constexpr size_t audioCadenceLength = 5;

// Sample frames that go with video frame k of a mode of frameDuration at
// timeScale, so that frame k's audio starts at audioStreamTime(k) exactly
// and no fraction of a sample is lost over time.
size_t audioSamplesForFrame(int64_t k, BMDTimeValue frameDuration, BMDTimeScale timeScale);
// Where frame k's audio starts, in 48 kHz sample frames.
int64_t audioStreamTime(int64_t k, BMDTimeValue frameDuration, BMDTimeScale timeScale);

} // namespace BmdOutput

#endif
