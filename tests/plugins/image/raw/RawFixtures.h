#ifndef ZOL_TEST_RAWFIXTURES_H
#define ZOL_TEST_RAWFIXTURES_H

#include <ZolTest/LoadedImagePlugin.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace RawTest {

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

// Writes `dng` as `path`; false when a tool failed.
bool makeDng(const std::string& path, const Dng& dng);

// The R, G and B planes of `dcraw_emu -w -o <outputColor> -4 -c 0 -T` of the file.
std::array<std::vector<uint16_t>, 3> dcrawPlanes(const std::string& path, int outputColor);

// The samples of one plane of `fb`.
std::vector<uint16_t> planeSamples(const ZolFB::FrameBuffer& plane);

// fmt_raw as the host loads it.
struct RawPlugin : ZolTest::LoadedImagePlugin
{
    RawPlugin() : LoadedImagePlugin("fmt_raw") {}

    // A DNG of the test's folder.
    std::string dng(const std::string& name, const Dng& dng) const;
};

} // namespace RawTest

#endif
