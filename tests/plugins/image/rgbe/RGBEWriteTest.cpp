// Writing Radiance files: the encoding, the orientation, what other tools
// read of them, and failures.
#include "RGBEFiles.h"

#include "RGBECodec.h"
#include "RGBEPixel.h"

#include <ZolTest/FileSizeLimit.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/OiioDump.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace ZolFB;
using ZolTest::messageOf;

namespace {

// A float RGB buffer whose pixel (x, y) is (x, y, x + y) / 8 + 0.125, row 0 first in memory.
std::unique_ptr<FrameBuffer> ramp(int width, int height, FrameBuffer::Orientation orientation, int channels = 3)
{
    auto fb = std::make_unique<FrameBuffer>(width, height, channels, FrameBuffer::FLOAT, nullptr, nullptr,
                                            orientation);
    // Steps of 1/8 survive the 8-bit mantissas exactly while the values are small: pixel (8, 3) is
    // (1.125, 0.5, 1.5), stored as 144, 64, 192 with exponent byte 129. A fourth channel is 7 / 8
    // + 0.125 = 1 throughout.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                fb->scanline<float>(y)[channels * x + c] = (c == 0 ? x : c == 1 ? y : c == 2 ? x + y : 7) / 8.0f + 0.125f;
    return fb;
}

// Returns the bytes as a vector so that EXPECT_EQ compares and prints all four together.
std::vector<unsigned char> encoded(float r, float g, float b)
{
    const float rgb[3] = {r, g, b};
    std::vector<unsigned char> rgbe(4);
    RGBE::floatToRGBE(rgb, rgbe.data());
    return rgbe;
}

} // namespace

TEST(RGBEPixel, EncodesToTheSharedExponentAndBack)
{
    // The largest channel sets the exponent: 1.0 is 0.5 * 2^1, so the exponent byte is 1 + 128 =
    // 129 and the mantissas are the values times 128.
    EXPECT_EQ(encoded(1.0f, 0.5f, 0.25f), (std::vector<unsigned char>{128, 64, 32, 129}));
    float rgb[3];
    const unsigned char pixel[4] = {128, 64, 32, 129};
    RGBE::rgbeToFloat(pixel, rgb);
    EXPECT_EQ((std::vector<float>{rgb[0], rgb[1], rgb[2]}), (std::vector<float>{1.0f, 0.5f, 0.25f}));
    // 9e-33 would still have an exponent byte of 22, but values this small are cut off to black.
    EXPECT_EQ(encoded(9e-33f, 0.0f, 1e-40f), (std::vector<unsigned char>{0, 0, 0, 0}));
    // An exponent byte of 0 means black whatever the mantissas hold.
    const unsigned char black[4] = {200, 10, 3, 0};
    RGBE::rgbeToFloat(black, rgb);
    EXPECT_EQ((std::vector<float>{rgb[0], rgb[1], rgb[2]}), (std::vector<float>{0, 0, 0}));
}

// Values no pixel can hold are encoded as the nearest it can, never wrapped round to black.
TEST(RGBEPixel, ValuesBeyondThePixelsRangeGetADefinedPixel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float most = std::numeric_limits<float>::max();
    // Infinity takes the largest pixel, 255 with exponent byte 255. At that scale 1.0 is far below
    // one mantissa step and becomes 0.
    EXPECT_EQ(encoded(inf, 1.0f, 0.0f), (std::vector<unsigned char>{255, 0, 0, 255}));
    // The largest float would need exponent byte 128 + 128 = 256, which as a byte is 0 and would
    // read back as black.
    EXPECT_EQ(encoded(most, most, most), (std::vector<unsigned char>{255, 255, 255, 255}));
    // NaN and negative channels count as 0 and take no part in choosing the exponent, so 0.5 alone
    // sets it: 128 with exponent byte 128.
    EXPECT_EQ(encoded(nan, 0.5f, -2.0f), (std::vector<unsigned char>{0, 128, 0, 128}));
    EXPECT_EQ(encoded(nan, nan, -inf), (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(RGBECodec, LongRunsAreWrittenAsRunsOfAtMost127)
{
    const struct
    {
        // 300 equal bytes split into runs of 127, 127 and 46. The four 2s become a run while the
        // pair of 5s before them stays literal, and so do the three 2s at the end of the last
        // plane. Three 5s directly followed by a long run are coded as a run themselves.
        std::vector<unsigned char> plane;
        std::vector<unsigned char> coded;
    } cases[] = {
        {std::vector<unsigned char>(300, 7), {128 + 127, 7, 128 + 127, 7, 128 + 46, 7}},
        {{1, 2, 3}, {3, 1, 2, 3}},
        {{5, 5, 1, 2, 2, 2, 2}, {3, 5, 5, 1, 128 + 4, 2}},
        {{5, 5, 5, 9, 9, 9, 9, 9}, {128 + 3, 5, 128 + 5, 9}},
        {{1, 2, 2, 2}, {4, 1, 2, 2, 2}},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> out;
        RGBE::appendBytesRLE(out, c.plane.data(), c.plane.size());
        EXPECT_EQ(out, c.coded);
    }
    std::vector<unsigned char> literal(200), out;
    // Neighbouring bytes all differ, so there is nothing to code as a run.
    for (size_t i = 0; i < literal.size(); ++i) literal[i] = static_cast<unsigned char>(i);
    RGBE::appendBytesRLE(out, literal.data(), literal.size());
    // Literal packets hold up to 128 bytes: a count of 128 and its bytes fill positions 0 to 128,
    // then a count of 72 stands at 129 with its bytes, 202 in all.
    ASSERT_EQ(out.size(), 202u);
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[129], 72);
}

TEST(RGBEWrite, WrittenFilesReadBackThroughEveryOrientation)
{
    RGBEPlugin rgbe;
    const std::unique_ptr<FrameBuffer> expected = ramp(9, 4, FrameBuffer::TOPLEFT);
    const struct
    {
        FrameBuffer::Orientation orientation;
        // flipped means that row 0 in memory is the bottom of the picture, mirrored that x runs
        // from the right.
        bool flipped, mirrored;
    } cases[] = {{FrameBuffer::TOPLEFT, false, false},
                 {FrameBuffer::NATURAL, true, false},
                 {FrameBuffer::TOPRIGHT, false, true},
                 {FrameBuffer::BOTTOMRIGHT, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        const std::unique_ptr<FrameBuffer> source = ramp(9, 4, c.orientation);
        const std::string path = rgbe.dir.file("o.hdr");
        rgbe.io->writeImage(*source, path, {});
        EXPECT_EQ(source->scanline<float>(0)[0], 0.125f); // the caller's buffer is left alone
        // The first 41 bytes are the header, which is the same for each orientation. Byte 42 is
        // the 2 that opens a coded scan line; a flat file would begin with a red mantissa of 128
        // or more here.
        EXPECT_EQ(fileBytes(path).substr(0, 42), "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4 +X 9\n\x02");
        const auto fb = rgbe.read(path);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
            {
                const float* got = fb->scanline<float>(y) + 3 * x;
                // The file is stored from the top left, so its pixel (0, 0) is found at row 3,
                // column 8 of a BOTTOMRIGHT source.
                const float* want = source->scanline<float>(c.flipped ? 3 - y : y) + 3 * (c.mirrored ? 8 - x : x);
                ASSERT_EQ((std::vector<float>{got[0], got[1], got[2]}), (std::vector<float>{want[0], want[1], want[2]}))
                    << x << ", " << y;
            }
    }
}

TEST(RGBEWrite, NarrowAndVeryWideImagesAreWrittenFlat)
{
    RGBEPlugin rgbe;
    // Coded scan lines exist for widths of 8 to 32767, so both widths fall outside, the second by
    // one.
    for (const int width : {4, 32768})
    {
        const std::unique_ptr<FrameBuffer> source = ramp(width, 2, FrameBuffer::TOPLEFT);
        const std::string path = rgbe.dir.file("flat.hdr");
        rgbe.io->writeImage(*source, path, {});
        const std::string header = "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X " + std::to_string(width) + "\n";
        // Flat data is exactly four bytes a pixel, so the file size alone proves that nothing was
        // coded: 32 bytes after the header for width 4.
        EXPECT_EQ(std::filesystem::file_size(path), header.size() + size_t(width) * 2 * 4);
        const auto fb = rgbe.read(path);
        EXPECT_EQ(fb->width(), width);
        const float want = source->scanline<float>(1)[3 * (width - 1) + 2];
        // The largest mantissa is at least 128, so one step is at most 1/128 of the value. For
        // width 32768 the blue value is 4096.125 and the step 32; it reads back as 4096.
        EXPECT_NEAR(fb->scanline<float>(1)[3 * (width - 1) + 2], want, want / 128);
    }
}

TEST(RGBEWrite, OtherToolsReadOurFilesAsWritten)
{
    RGBEPlugin rgbe;
    const std::unique_ptr<FrameBuffer> source = ramp(40, 6, FrameBuffer::TOPLEFT);
    const std::string path = rgbe.dir.file("ours.hdr");
    rgbe.io->writeImage(*source, path, {});
    const std::vector<double> oiio = ZolTest::oiioSamples(path);
    ASSERT_EQ(oiio.size(), 40u * 6 * 3);
    // Exact comparison works because the largest value, 5.625, still leaves a mantissa step of
    // 1/32, and the ramp moves in steps of 1/8.
    for (int y = 0; y < 6; ++y)
        for (int i = 0; i < 40 * 3; ++i) ASSERT_EQ(oiio[size_t(y * 120 + i)], source->scanline<float>(y)[i]);
    // ImageMagick: pixel (3, 2) is (0.5, 0.375, 0.75) in 16-bit quantum levels.
    std::string text;
    // The suffix crops one pixel at (3, 2). The quotes keep the shell from taking the brackets as
    // a pattern.
    ASSERT_EQ(ZolTest::run("convert '" + path + "[1x1+3+2]' txt:-", &text), 0);
    EXPECT_NE(text.find("(32768,24576,49151)"), std::string::npos) << text;
}

TEST(RGBEWrite, OtherChannelCountsAndTypesAreWrittenAsFloatRGB)
{
    RGBEPlugin rgbe;
    const std::unique_ptr<FrameBuffer> rgba = ramp(8, 2, FrameBuffer::TOPLEFT, 4);
    rgbe.io->writeImage(*rgba, rgbe.dir.file("rgba.hdr"), {});
    const auto fromRGBA = rgbe.read(rgbe.dir.file("rgba.hdr"));
    EXPECT_EQ(fromRGBA->numChannels(), 3);
    // The same blue sample on both sides: the source has four floats a pixel, the file read back
    // has three.
    EXPECT_EQ(fromRGBA->scanline<float>(1)[3 * 2 + 2], rgba->scanline<float>(1)[4 * 2 + 2]);

    FrameBuffer bytes(8, 1, 3, FrameBuffer::UCHAR, nullptr, nullptr, FrameBuffer::TOPLEFT);
    std::fill(bytes.pixels(), bytes.pixels() + bytes.planeSize(), 255);
    // Clears the green of the first pixel, so the check covers both ends: 255 has to arrive as
    // 1.0, not 255, and 0 as 0.
    bytes.pixels()[1] = 0;
    rgbe.io->writeImage(bytes, rgbe.dir.file("bytes.hdr"), {});
    const auto fromBytes = rgbe.read(rgbe.dir.file("bytes.hdr"));
    EXPECT_EQ((std::vector<float>{fromBytes->pixels<float>()[0], fromBytes->pixels<float>()[1]}),
              (std::vector<float>{1.0f, 0.0f}));

    // One plane per channel, linked by nextPlane; the writer has to gather a pixel from all three.
    FrameBuffer planar;
    planar.restructurePlanar(8, 1, {"R", "G", "B"}, FrameBuffer::FLOAT, FrameBuffer::TOPLEFT);
    for (FrameBuffer* p = &planar; p; p = p->nextPlane()) std::fill(p->pixels<float>(), p->pixels<float>() + 8, 0.5f);
    // The second plane is green, so the 2.0 must come back as the second float of the first pixel.
    planar.nextPlane()->pixels<float>()[0] = 2.0f;
    rgbe.io->writeImage(planar, rgbe.dir.file("planar.hdr"), {});
    const auto fromPlanes = rgbe.read(rgbe.dir.file("planar.hdr"));
    EXPECT_EQ((std::vector<float>{fromPlanes->pixels<float>()[0], fromPlanes->pixels<float>()[1]}),
              (std::vector<float>{0.5f, 2.0f}));
}

// A write that cannot finish (here a file-size limit, as a full disk) raises
// and leaves no file behind.
TEST(RGBEWrite, AFailedWriteRaisesAndLeavesNoFile)
{
    RGBEPlugin rgbe;
    // Even if each channel were one constant, 300 coded lines of 500 pixels need 36 bytes each,
    // 10800 in all, so the limit of 4096 is passed whatever the content.
    const std::unique_ptr<FrameBuffer> source = ramp(500, 300, FrameBuffer::TOPLEFT);
    const std::string path = rgbe.dir.file("full.hdr");
    {
        // The limit lasts for this block only; the checks after it run without it.
        ZolTest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(messageOf<IOException>([&] { rgbe.io->writeImage(*source, path, {}); }),
                  "RGBE I/O: can't write " + path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    // Here the file cannot even be created, because its folder does not exist, yet the message has
    // the same form.
    const std::string nowhere = rgbe.dir.file("no/such/folder.hdr");
    EXPECT_EQ(messageOf<IOException>([&] { rgbe.io->writeImage(*source, nowhere, {}); }),
              "RGBE I/O: can't write " + nowhere);
}
