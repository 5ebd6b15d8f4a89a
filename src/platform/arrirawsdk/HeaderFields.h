#ifndef ARRIRAW_HEADERFIELDS_H
#define ARRIRAW_HEADERFIELDS_H

#include <ArriRaw/ArriRawMeta.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace ArriRaw {

// Offsets of the header fields the stand-in itself uses (README.md).
enum HeaderOffset : size_t
{
    MagicAt = 0,
    HeaderSizeAt = 4,
    FrameAt = 8,
    ActiveImageAt = 36,
    FullImageAt = 52,
    ContentVersionAt = 88,
    ExposureIndexAt = 116,
    TargetColorSpaceAt = 188,
    SharpnessAt = 192,
    LensSqueezeAt = 196,
    DownscaleModeAt = 3072,
    DamagedAt = 3076
};

constexpr char magic[4] = {'Z', 'A', 'R', 'I'};

inline uint32_t u32At(const uint8_t* bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

inline float f32At(const uint8_t* bytes, size_t at)
{
    const uint32_t bits = u32At(bytes, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends one line to the file named by ARRIRAWSDK_CALL_LOG, when that is set.
void logCall(const std::string& line);

} // namespace ArriRaw

#endif
