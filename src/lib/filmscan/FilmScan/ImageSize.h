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

// True when a header's width and height lie within those limits; an image
// without pixels (a width or height of 0) is no image.
bool plausibleImageSize(uint32_t width, uint32_t height);

// Film-scan pixel data is stored uncompressed, so the bytes a file holds
// bound the image it can give. A file that holds less than this fraction of
// the pixel data its header declares is refused before anything is
// allocated: such a header is damaged or hostile (a 2 KB file claiming a
// 1 GiB image). A file cut later than that still reads, as a partial image.
constexpr uint64_t leastHeldFraction = 16;

// The least bytes that `width` x `height` pixels of `samplesPerPixel` samples
// of `bitSize` bits occupy: the samples packed without any padding.
uint64_t leastPixelDataBytes(uint32_t width, uint32_t height, unsigned samplesPerPixel, unsigned bitSize);

// True when `heldBytes` of pixel data are at least 1/leastHeldFraction of `declaredBytes`.
bool plausibleDataSize(uint64_t declaredBytes, uint64_t heldBytes);

} // namespace FilmScan
} // namespace ZolFB

#endif
