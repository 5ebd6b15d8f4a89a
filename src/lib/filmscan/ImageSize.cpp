#include "FilmScan/ImageSize.h"

namespace ZolFB {
namespace FilmScan {

bool plausibleImageSize(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= maxFilmScanDimension && height <= maxFilmScanDimension &&
           uint64_t(width) * height <= maxFilmScanPixels;
}

uint64_t leastPixelDataBytes(uint32_t width, uint32_t height, unsigned samplesPerPixel, unsigned bitSize)
{
    // Within the size limits the product stays far below 2^64.
    return uint64_t(width) * height * samplesPerPixel * bitSize / 8;
}

bool plausibleDataSize(uint64_t declaredBytes, uint64_t heldBytes)
{
    return heldBytes >= declaredBytes / leastHeldFraction;
}

} // namespace FilmScan
} // namespace ZolFB
