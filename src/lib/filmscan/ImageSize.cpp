#include "FilmScan/ImageSize.h"

namespace ZolFB {
namespace FilmScan {

bool plausibleImageSize(uint32_t width, uint32_t height)
{
    return width <= maxFilmScanDimension && height <= maxFilmScanDimension &&
           uint64_t(width) * height <= maxFilmScanPixels;
}

} // namespace FilmScan
} // namespace ZolFB
