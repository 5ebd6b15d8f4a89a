#ifndef MOVIEFFMPEG_SAFENUMBERS_H
#define MOVIEFFMPEG_SAFENUMBERS_H

#include <cmath>
#include <cstdint>
#include <limits>

extern "C" {
#include <libavutil/avutil.h>
}

namespace ZolMovie {
namespace FFmpeg {

// Truncation toward zero that a file's numbers cannot push out of range:
// NaN gives 0, values beyond the type's range give its limit.
template <typename T>
T clampedCast(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(value);
}

inline int clampToInt(double value) { return clampedCast<int>(value); }
inline int64_t clampToInt64(double value) { return clampedCast<int64_t>(value); }

// A timestamp or duration of FFmpeg, with "no value" read as 0.
inline int64_t timestampOrZero(int64_t value) { return value == AV_NOPTS_VALUE ? 0 : value; }

} // namespace FFmpeg
} // namespace ZolMovie

#endif
