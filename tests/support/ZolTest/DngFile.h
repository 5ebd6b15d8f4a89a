#ifndef ZOL_TEST_DNGFILE_H
#define ZOL_TEST_DNGFILE_H

#include <array>
#include <string>

namespace ZolTest {

// A small DNG made with raw2tiff, tiffset and exiftool.
struct Dng
{
    enum Kind
    {
        Bayer,     // one sample per pixel behind an RGGB colour filter
        LinearRGB, // three samples per pixel, already demosaiced
        OneColour  // one linear sample per pixel
    };
    Kind kind = Bayer;
    int width = 64;
    int height = 48;
    std::array<double, 3> asShotNeutral = {0.5, 1.0, 0.8};
    // EXIF shooting values (exiftool arguments), none when empty.
    std::string exif;
};

// Writes `dng` as `path` (16-bit samples that vary across the image); false
// when a tool failed or raw-identify does not recognise the result.
bool makeDng(const std::string& path, const Dng& dng);

} // namespace ZolTest

#endif
