/*
 * Supplies synthetic DNG files and reference pixels for the raw tests. dcrawPlanes develops a file
 * with the external dcraw_emu tool and splits the resulting TIFF into three vectors, row by row.
 * planeSamples gives the same layout for a frame buffer plane, so the two compare directly with
 * ==.
 */
#include "RawFixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>


namespace RawTest {

namespace {

// Keeps the shell from splitting a path at spaces. The path itself must not contain a single
// quote.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

} // namespace

Dng smallLinearDng(const std::array<double, 3>& asShotNeutral)
{
    Dng dng;
    dng.kind = Dng::LinearRGB;
    dng.width = 32;
    dng.height = 24;
    dng.asShotNeutral = asShotNeutral;
    return dng;
}

std::array<std::vector<uint16_t>, 3> dcrawPlanes(const std::string& path, int outputColor)
{
    // Stays empty if the tool or the TIFF fails, so callers must check the size before trusting
    // the result.
    std::array<std::vector<uint16_t>, 3> planes;
    const std::string tiffPath = path + ".tiff";
    if (ZolTest::run("dcraw_emu -w -o " + std::to_string(outputColor) + " -4 -c 0 -T " + quoted(path)) != 0)
        return planes;
    TIFF* tiff = TIFFOpen(tiffPath.c_str(), "r");
    if (!tiff) return planes;
    uint32_t width = 0, height = 0;
    uint16_t channels = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
    std::vector<uint16_t> row(size_t(width) * channels);
    // Any channel count other than 3 skips the loop and leaves the planes empty.
    for (uint32_t y = 0; y < height && channels == 3; ++y)
    {
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) break;
        for (uint32_t x = 0; x < width; ++x)
            for (size_t c = 0; c < 3; ++c) planes[c].push_back(row[x * 3 + c]);
    }
    TIFFClose(tiff);
    return planes;
}

std::vector<uint16_t> planeSamples(const ZolFB::FrameBuffer& plane)
{
    const uint16_t* p = plane.pixels<uint16_t>();
    return std::vector<uint16_t>(p, p + size_t(plane.width()) * size_t(plane.height()));
}

std::string RawPlugin::dng(const std::string& name, const Dng& dng) const
{
    const std::string path = dir.file(name);
    // Not ASSERT_TRUE, which cannot be used in a function that returns a value.
    EXPECT_TRUE(ZolTest::makeDng(path, dng)) << name;
    return path;
}

} // namespace RawTest
