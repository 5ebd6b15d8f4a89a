#ifndef NDI_AUDIOCADENCE_H
#define NDI_AUDIOCADENCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NDI {

// Sample frames per video frame for `frames` frames at rateN/rateD frames a
// second, so that every frame boundary falls on the exact sample: frame k gets
// floor((k + 1) * r) - floor(k * r) with r = sampleRate * rateD / rateN
// (1601, 1602, 1601, 1602, 1602 at 48 kHz and 29.97 Hz).
std::vector<size_t> audioCadence(int64_t sampleRate, int64_t rateN, int64_t rateD, size_t frames);

} // namespace NDI

#endif
