// DPX files made by ffmpeg read back equal to ffmpeg's own raw decode of the
// same files, after the reader's conversions.
#include "DPXPluginHarness.h"

#include <ZolTest/AttributeText.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace ZolFB;
using ZolTest::attributeText;

namespace {

// A row of 16 RGB pixels takes 48 bytes at 8 bits, a multiple of four, so rows need no padding.
const int width = 16, height = 8;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A test picture as a DPX file of `pixelFormat`, and ffmpeg's decode of it as raw `rawFormat`.
std::vector<unsigned char> makeFixture(const DPXPluginHarness& dpx, const std::string& pixelFormat,
                                       const std::string& rawFormat, std::string& path)
{
    path = dpx.dir.file(pixelFormat + ".dpx");
    const std::string raw = dpx.dir.file(pixelFormat + ".raw");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // EXPECT is used because ASSERT can return only from a void function; a failed command is
    // therefore reported but does not stop the caller.
    EXPECT_EQ(ZolTest::run("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=" + size +
                           " -frames:v 1 -pix_fmt " + pixelFormat + " " + path),
              0);
    EXPECT_EQ(ZolTest::run("ffmpeg -loglevel error -y -i " + path + " -f rawvideo -pix_fmt " + rawFormat + " " + raw),
              0);
    return fileBytes(raw);
}

// The index counts samples, not bytes. The low byte comes first: 0x34, 0x12 gives 0x1234.
uint16_t sample16(const std::vector<unsigned char>& raw, size_t index)
{
    return uint16_t(raw[2 * index] | raw[2 * index + 1] << 8);
}

// Planar raw decodes (gbrp*): planes G, B, R of 16-bit little-endian samples.
uint16_t planarSample(const std::vector<unsigned char>& raw, int channel, int x, int y)
{
    // Maps red, green, blue to their planes. Red at x = 3, y = 1 is sample 2 * 128 + 16 + 3 = 275,
    // which starts at byte 550.
    static const int plane[3] = {2, 0, 1};
    return sample16(raw, size_t(plane[channel]) * width * height + size_t(y) * width + x);
}

// Scales to the full 16-bit range and cuts the fraction: 1023 gives 65535 and 512 gives 32799.
uint16_t tenTo16(uint16_t v) { return uint16_t(v * 65535u / 1023u); }

} // namespace

TEST(DPXReadFfmpeg, EightBitRGBAndRGBA)
{
    DPXPluginHarness dpx;
    std::string path;
    const auto rgb = makeFixture(dpx, "rgb24", "rgb24", path);
    auto buffers = dpx.read(path);
    ASSERT_EQ(buffers.size(), 1u);
    // With no format option, 8-bit RGB arrives as three planes, while the RGBA below arrives as
    // interleaved samples.
    ASSERT_EQ(buffers[0]->numPlanes(), 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const FrameBuffer* plane = buffers[0].get();
            for (int c = 0; c < 3; ++c, plane = plane->nextPlane())
                ASSERT_EQ(plane->scanline<uint8_t>(y)[x], rgb[size_t(y * width + x) * 3 + c]) << x << "," << y;
        }
    // rfind with position 0 tests for a prefix, so the encoder's version number may change.
    EXPECT_EQ(attributeText(*buffers[0], "DPX/Creator").rfind("Lavc", 0), 0u);
    EXPECT_EQ(attributeText(*buffers[0], "DPX-0/Descriptor"), "RGB");

    const auto rgba = makeFixture(dpx, "rgba", "rgba", path);
    buffers = dpx.read(path);
    ASSERT_EQ(buffers[0]->numChannels(), 4);
    // Interleaved RGBA has the byte order of the raw decode, so whole rows can be compared.
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(0, std::memcmp(buffers[0]->scanline<uint8_t>(y), &rgba[size_t(y * width) * 4], width * 4)) << y;
}

TEST(DPXReadFfmpeg, SixteenBitInBothByteOrders)
{
    for (const char* format : {"rgb48le", "rgb48be"})
        for (const char* storage : {"RGB16", "RGBA8"})
        {
            // The storage option changes the layout here but not the depth: RGB16 gives one
            // interleaved plane, RGBA8 gives three planes, and both hold 16-bit samples.
            DPXPluginHarness dpx((std::string("--format ") + storage).c_str());
            std::string path;
            // The raw side is little-endian for both files, so sample16 serves both and a missed
            // swap in the reader shows up as a mismatch.
            const auto raw = makeFixture(dpx, format, "rgb48le", path);
            const auto buffers = dpx.read(path);
            ASSERT_EQ(buffers.size(), 1u);
            const FrameBuffer& fb = *buffers[0];
            const bool interleaved = fb.numPlanes() == 1;
            EXPECT_EQ(interleaved, std::string(storage) == "RGB16") << format << " " << storage;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        const FrameBuffer* plane = &fb;
                        // Channel c is c planes further on in planar data; interleaved data stays
                        // on the first plane and uses x * 3 + c instead.
                        for (int k = 0; k < (interleaved ? 0 : c); ++k) plane = plane->nextPlane();
                        const uint16_t got = interleaved ? fb.scanline<uint16_t>(y)[x * 3 + c]
                                                         : plane->scanline<uint16_t>(y)[x];
                        ASSERT_EQ(got, sample16(raw, size_t(y * width + x) * 3 + c)) << format << " " << x << "," << y;
                    }
        }
}

TEST(DPXReadFfmpeg, TenAndTwelveBitInBothByteOrders)
{
    struct Case
    {
        const char* format;
        const char* raw;
        int bits;
    };
    // Big-endian files are also decoded to little-endian raw data, as planarSample needs.
    for (const Case& c : {Case{"gbrp10le", "gbrp10le", 10}, Case{"gbrp10be", "gbrp10le", 10},
                          Case{"gbrp12le", "gbrp12le", 12}, Case{"gbrp12be", "gbrp12le", 12}})
    {
        DPXPluginHarness dpx("--format RGB16_PLANAR");
        std::string path;
        const auto raw = makeFixture(dpx, c.format, c.raw, path);
        const auto buffers = dpx.read(path);
        ASSERT_EQ(buffers.size(), 1u);
        ASSERT_EQ(buffers[0]->numPlanes(), 3);
        EXPECT_FALSE(buffers[0]->hasAttribute("PartialImage"));
        EXPECT_EQ(attributeText(*buffers[0], "DPX/BitSize"), std::to_string(c.bits));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const FrameBuffer* plane = buffers[0].get();
                for (int ch = 0; ch < 3; ++ch, plane = plane->nextPlane())
                {
                    const uint16_t v = planarSample(raw, ch, x, y);
                    // The two depths widen differently: 10-bit values are scaled, so 1023 becomes
                    // 65535, while 12-bit values are shifted, so 4095 becomes 65520.
                    const uint16_t expected = c.bits == 10 ? tenTo16(v) : uint16_t(v << 4);
                    ASSERT_EQ(plane->scanline<uint16_t>(y)[x], expected) << c.format << " " << x << "," << y;
                }
            }
    }
}
