#ifndef R3DSDK_DECODER_H
#define R3DSDK_DECODER_H

#include <R3DSDK/R3DSDK.h>

#include <cstdint>
#include <string>

namespace R3DSDK {

// The 8-bit level of one sample, from the run-time decoder library (see
// README.md for the formula); x and y are full-resolution positions.
using LevelFunction = unsigned (*)(uint64_t x, uint64_t y, uint64_t frame, uint32_t track, uint32_t channel);

// The loaded decoder library's level function; null before InitializeSdk succeeds.
LevelFunction decoderLevel();

// The divisor of the clip's size for a decode mode (1 for an unknown value).
size_t DecodeModeDivisor(VideoDecodeMode mode);

// Appends one line to the file named by R3DSDK_CALL_LOG, when that is set.
void logCall(const std::string& line);

} // namespace R3DSDK

#endif
