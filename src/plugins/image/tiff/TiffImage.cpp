#include "TiffImage.h"

namespace ZolFB {
namespace Tiff {

TiffImage readImageFields(TIFF* tif)
{
    TiffImage image;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &image.height);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &image.photometric);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &image.bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &image.samples);
    TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &image.format);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &image.planar);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &image.orientation);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra)
        image.extraSamples.assign(extra, extra + extraCount);
    image.tiled = TIFFIsTiled(tif) != 0;
    return image;
}

bool takesRGBAPath(const TiffImage& image, bool addAlpha)
{
    return image.photometric > PHOTOMETRIC_RGB || (addAlpha && image.samples == 3) ||
           (image.planar == PLANARCONFIG_CONTIG && image.samples > 4);
}

FrameBuffer::Orientation bufferOrientation(const TiffImage& image)
{
    if (image.tiled)
    {
        switch (image.orientation)
        {
        case ORIENTATION_TOPLEFT: return FrameBuffer::TOPLEFT;
        case ORIENTATION_TOPRIGHT: return FrameBuffer::TOPRIGHT;
        case ORIENTATION_BOTRIGHT: return FrameBuffer::BOTTOMRIGHT;
        default: return FrameBuffer::NATURAL;
        }
    }
    return image.orientation == ORIENTATION_TOPRIGHT || image.orientation == ORIENTATION_BOTRIGHT
               ? FrameBuffer::BOTTOMRIGHT
               : FrameBuffer::NATURAL;
}

bool stripsFlipped(const TiffImage& image)
{
    return image.orientation == ORIENTATION_TOPLEFT || image.orientation == ORIENTATION_TOPRIGHT;
}

} // namespace Tiff
} // namespace ZolFB
