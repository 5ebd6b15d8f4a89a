#ifndef TIFF_TIFFPIXELS_H
#define TIFF_TIFFPIXELS_H

#include "TiffImage.h"
#include "TiffSamples.h"

#include <ZolFB/FrameBuffer.h>

#include <tiffio.h>

#include <cstddef>
#include <vector>

namespace ZolFB {
namespace Tiff {

// Where the samples of the file's rows go in the caller's buffer: one plane
// of interleaved samples, contiguous 16-bit unsigned samples (2 to 4) dealt
// out to one plane each, or the file's separate planes to planes of their own. File rows are counted
// from the file's first row; flipped, row y goes to buffer row height-1-y.
class PixelTarget
{
  public:
    enum class Layout
    {
        Interleaved,
        Dealt,
        Separate
    };

    PixelTarget(FrameBuffer& fb, Layout layout, const SampleConverter& converter, int samplesPerPixel,
                bool flipped);

    // Places `columns` pixels from the start of `fileRow` at column `x` of file
    // row `y`; `sample` names the plane of a separate file.
    void put(const unsigned char* fileRow, int x, int columns, int y, int sample);
    // The buffer row that file row `y` of `sample` can be read into as it is,
    // when a file row of `fileRowBytes` bytes is one, or null.
    unsigned char* directRow(int y, int sample, size_t fileRowBytes);
    // Black for columns [x0, x1) of file rows [y0, y1), in the plane of
    // `sample` (separate files) or in every plane.
    void clear(int sample, int x0, int x1, int y0, int y1);

  private:
    unsigned char* rowStart(FrameBuffer& plane, int y) const;

    std::vector<FrameBuffer*> m_planes;
    Layout m_layout;
    const SampleConverter& m_converter;
    int m_samples;
    bool m_flipped;
};

// Each reads the whole image into `target` and returns true, or, when libtiff
// cannot read a strip or tile, clears what is left and returns false.
// `planes`: the separate planes to read (1 for contiguous files).
bool readStrips(TIFF* tif, const TiffImage& image, int planes, PixelTarget& target);
bool readTiles(TIFF* tif, const TiffImage& image, int planes, PixelTarget& target, const std::string& path);
// libtiff's 8-bit RGBA raster, bottom row first, into a 4-channel 8-bit buffer.
bool readRGBA(TIFF* tif, const TiffImage& image, FrameBuffer& fb);

} // namespace Tiff
} // namespace ZolFB

#endif
