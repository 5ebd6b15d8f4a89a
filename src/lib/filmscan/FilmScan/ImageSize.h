#ifndef FILMSCAN_IMAGESIZE_H
#define FILMSCAN_IMAGESIZE_H

#include <cstdint>

namespace ZolFB {
namespace FilmScan {

// The largest width or height, and the largest pixel count, that a film-scan
// header may claim. Larger values come from damaged or hostile headers and
// would ask for absurd allocations (a 2^28-pixel image of four 16-bit
// channels already needs 2 GiB).
constexpr uint32_t maxFilmScanDimension = 1u << 20;
constexpr uint64_t maxFilmScanPixels = uint64_t(1) << 28;

// True when a header's width and height lie within those limits (0 is allowed).
bool plausibleImageSize(uint32_t width, uint32_t height);

} // namespace FilmScan
} // namespace ZolFB

#endif
