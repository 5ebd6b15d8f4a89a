#ifndef TIFF_TIFFIMAGE_H
#define TIFF_TIFFIMAGE_H

#include <ZolFB/FrameBuffer.h>

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace ZolFB {
namespace Tiff {

// What the reader needs to know of the current directory's image.
struct TiffImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t bits = 8;
    uint16_t samples = 1;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    std::vector<uint16_t> extraSamples;
    bool tiled = false;

    bool separate() const { return planar == PLANARCONFIG_SEPARATE; }
};

// The separate planes the reader fills at most; later samples are skipped.
constexpr int maxPlanes = 10;

// The image's fields, with TIFF's defaults for those the file leaves out.
TiffImage readImageFields(TIFF* tif);

// Images libtiff turns into 8-bit RGBA: photometric interpretations other
// than grey and RGB, RGB of three samples when alpha is to be added, and
// contiguous samples of more than four.
bool takesRGBAPath(const TiffImage& image, bool addAlpha);

// The buffer's orientation for an image read by tiles or strips: tiles keep
// the file's rows and take its orientation (1 to 3); strips whose first row
// is the top are read last row first, and a right-to-left file is mirrored.
FrameBuffer::Orientation bufferOrientation(const TiffImage& image);

// Strips whose file rows go to the buffer last row first.
bool stripsFlipped(const TiffImage& image);

} // namespace Tiff
} // namespace ZolFB

#endif
