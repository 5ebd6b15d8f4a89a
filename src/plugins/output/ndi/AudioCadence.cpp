/*
 * Computes each frame's sample count as the difference of two running totals, so rounding never
 * accumulates.
 */
#include "AudioCadence.h"

namespace NDI {

std::vector<size_t> audioCadence(int64_t sampleRate, int64_t rateN, int64_t rateD, size_t frames)
{
    std::vector<size_t> cadence(frames);
    // Multiplies before dividing to keep the fraction: at 59.94 Hz and 48 kHz the totals are 0,
    // 800, 1601, 2402, 3203 and 4004, giving 800 and then four times 801. rateN must not be zero.
    const auto samplesBefore = [&](int64_t frame) { return frame * sampleRate * rateD / rateN; };
    for (size_t k = 0; k < frames; ++k)
        cadence[k] = size_t(samplesBefore(int64_t(k) + 1) - samplesBefore(int64_t(k)));
    return cadence;
}

} // namespace NDI
