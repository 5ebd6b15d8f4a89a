#ifndef ZOL_TEST_RAWFIXTURES_H
#define ZOL_TEST_RAWFIXTURES_H

#include <ZolTest/DngFile.h>
#include <ZolTest/LoadedImagePlugin.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace RawTest {

using ZolTest::Dng;

// A 32 x 24 linear RGB DNG (the smallest size LibRaw accepts is about 22 x 22).
Dng smallLinearDng(const std::array<double, 3>& asShotNeutral = {0.5, 1.0, 0.8});

// The R, G and B planes of `dcraw_emu -w -o <outputColor> -4 -c 0 -T` of the file.
std::array<std::vector<uint16_t>, 3> dcrawPlanes(const std::string& path, int outputColor);

// The samples of one plane of `fb`.
std::vector<uint16_t> planeSamples(const ZolFB::FrameBuffer& plane);

// fmt_raw as the host loads it.
struct RawPlugin : ZolTest::LoadedImagePlugin
{
    RawPlugin() : LoadedImagePlugin("fmt_raw") {}

    // A DNG of the test's folder.
    std::string dng(const std::string& name, const ZolTest::Dng& dng) const;
};

} // namespace RawTest

#endif
