/*
 * Holds the table of playable audio formats and splits 48 kHz audio into whole-sample shares per
 * video frame.
 */
#include "DeckLinkAudio.h"

namespace BmdOutput {

const DeckLinkAudioFormat audioFormats[numAudioFormatRows] = {
    {48000.0, 48000, ZolAudio::Int16Format, 16, 2, ZolAudio::Stereo, "16 bit 48kHz Stereo"},
    {48000.0, 48000, ZolAudio::Int32Format, 32, 2, ZolAudio::Stereo, "24 bit 48kHz Stereo"},
    {48000.0, 48000, ZolAudio::Int32Format, 32, 8, ZolAudio::Layout7_1, "24 bit 48kHz 7.1 Surround"},
    {48000.0, 48000, ZolAudio::Int32Format, 32, 8, ZolAudio::Layout7_1SDDS, "24 bit 48kHz 7.1 Surround SDDS"},
    {48000.0, 48000, ZolAudio::Int32Format, 32, 9, ZolAudio::Layout9, "24 bit 48kHz 9 channel"},
};

int64_t audioStreamTime(int64_t k, BMDTimeValue frameDuration, BMDTimeScale timeScale)
{
    // Rejecting a zero scale here also keeps the division below from trapping.
    if (timeScale <= 0 || frameDuration <= 0 || k < 0) return 0;
    // k * 48000 * duration stays far below 2^63 for any frame count of a real run.
    return k * 48000 * frameDuration / timeScale;
}

size_t audioSamplesForFrame(int64_t k, BMDTimeValue frameDuration, BMDTimeScale timeScale)
{
    // Subtracting two rounded-down starts makes neighbouring shares meet without gap or overlap:
    // at 1001/60000 the starts 0, 800, 1601, 2402, 3203, 4004 give 800, 801, 801, 801, 801.
    return static_cast<size_t>(audioStreamTime(k + 1, frameDuration, timeScale) -
                               audioStreamTime(k, frameDuration, timeScale));
}

} // namespace BmdOutput
