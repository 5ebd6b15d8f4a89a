// Reading Radiance files made by ImageMagick, OpenImageIO and by hand.
#include "RGBEFiles.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/OiioDump.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

using namespace ZolFB;
using ZolTest::messageOf;

namespace {

// Every value of `fb` (3 float channels), row after row from the top.
std::vector<float> values(const FrameBuffer& fb)
{
    // Each scan line is appended through its own pointer, so the rows need not lie next to each
    // other in the buffer.
    std::vector<float> all;
    for (int row = 0; row < fb.height(); ++row)
        all.insert(all.end(), fb.scanline<float>(row), fb.scanline<float>(row) + 3 * fb.width());
    return all;
}

// Takes ints so that a test can write bytes above 127 without casts; each is reduced to one char.
// The result may contain zero bytes, which std::string keeps.
std::string pixelBytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (const int b : bytes) s += char(b);
    return s;
}

} // namespace

TEST(RGBEPlugin, RegistersBothExtensionsForReadingAndWriting)
{
    RGBEPlugin rgbe;
    EXPECT_EQ(rgbe.io->identifier(), "");
    EXPECT_EQ(rgbe.io->sortKey(), "mz");
    EXPECT_EQ(rgbe.io->about(), "RGBE (Radiance)");
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(rgbe.io->fileTypes().size(), 2u);
    EXPECT_EQ(rgbe.io->fileTypes()[0].extension, "rgbe");
    EXPECT_EQ(rgbe.io->fileTypes()[1].extension, "hdr");
    EXPECT_EQ(rgbe.io->fileTypes()[1].description, "Radiance HDR RGB + Exponent Image");
    EXPECT_EQ(rgbe.io->fileTypes()[1].capabilities, 0x1000Cu);
}

TEST(RGBERead, FilesOfOtherToolsReadAsOpenImageIODecodesThem)
{
    RGBEPlugin rgbe;
    const std::string magick = rgbe.dir.file("magick.hdr"), oiio = rgbe.dir.file("oiio.hdr"),
                      narrow = rgbe.dir.file("narrow.hdr");
    // The widths cover both layouts: 64 and 300 may be run-length coded, while 5 is below the
    // minimum of 8 and must be flat. The commands are chained with &&, so a failure of one gives a
    // nonzero status for the whole line.
    ASSERT_EQ(ZolTest::run("convert -size 64x16 gradient:red-blue " + magick +
                           " && oiiotool --pattern fill:top=0.1,0.5,2.0:bottom=40,0.01,0 300x20 3 -o " + oiio +
                           " && oiiotool --pattern checker:width=2:height=2 5x3 3 -o " + narrow),
              0);
    for (const std::string& path : {magick, oiio, narrow})
    {
        SCOPED_TRACE(path);
        const FBInfo info = rgbe.info(path);
        const auto fb = rgbe.read(path);
        EXPECT_EQ(fb->width(), info.width);
        EXPECT_EQ(fb->height(), info.height);
        EXPECT_EQ(info.numChannels, 3);
        EXPECT_EQ(info.dataType, FrameBuffer::FLOAT);
        EXPECT_EQ(fb->numChannels(), 3);
        EXPECT_EQ(fb->dataType(), FrameBuffer::FLOAT);
        EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
        EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::Rec709());
        EXPECT_EQ(fb->transferFunction(), ColorSpace::Linear());
        const std::vector<float> ours = values(*fb);
        const std::vector<double> theirs = ZolTest::oiioSamples(path);
        // The sizes must agree before the loop, which indexes both vectors by the same i.
        ASSERT_EQ(ours.size(), theirs.size());
        // The tolerance is absolute up to 1 and relative above it: at a sample of 40 it is 4e-5.
        for (size_t i = 0; i < ours.size(); ++i) ASSERT_NEAR(ours[i], theirs[i], 1e-6 * std::max(1.0, theirs[i])) << i;
    }
}

// 640 is wide enough to be run-length coded, but a flat file says so by its
// first pixel, which does not begin 2, 2.
TEST(RGBERead, AFlatFileOfACodableWidthIsReadFlat)
{
    RGBEPlugin rgbe;
    std::string data = rgbeHeader(640, 2);
    // Pixel i has red i % 256, green 128 and blue 0. The exponent byte is 129 in the first row and
    // 128 in the second, so a mantissa m decodes to m * 2 / 256 in the first and m / 256 in the
    // second.
    for (int i = 0; i < 640 * 2; ++i) data += pixelBytes({i % 256, 128, 0, i < 640 ? 129 : 128});
    const auto fb = rgbe.read(rgbe.file("flat.hdr", data));
    EXPECT_EQ(fb->scanline<float>(0)[3 * 3], 3.0f * 2.0f / 256.0f);
    EXPECT_EQ(fb->scanline<float>(0)[1], 1.0f);
    // The same mantissa of 128 gives 1.0 in the row above and 0.5 here, which shows that each row
    // is decoded with its own exponents.
    EXPECT_EQ(fb->scanline<float>(1)[1], 0.5f);
    // The last pixel of the file is number 1279, and 1279 % 256 is 255. A reader that lost its
    // place by even one byte would not find it here.
    EXPECT_EQ(fb->scanline<float>(1)[3 * 639], (1279 % 256) / 256.0f);
}

TEST(RGBERead, ABottomUpResolutionLineIsNotUnderstood)
{
    RGBEPlugin rgbe;
    // Two lines with another axis direction, one without its width and one with a number too many:
    // the line has to match as a whole.
    for (const char* line : {"+Y 480 +X 640", "-Y 480 -X 640", "-Y 480 +X", "-Y 480 +X 640 1"})
    {
        // The zero bytes make up a complete flat 640 x 480 image, so the resolution line is the
        // only thing left to refuse.
        const std::string path =
            rgbe.file("f.hdr", std::string("#?RADIANCE\n\n") + line + "\n" + std::string(640 * 480 * 4, '\0'));
        const std::string message = "RGBE I/O: can't get info about " + path;
        EXPECT_EQ(messageOf<IOException>([&] { rgbe.info(path); }), message) << line;
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        EXPECT_EQ(messageOf<IOException>([&] { rgbe.read(path); }), message) << line;
        // Capture starts after the info call, so this single line belongs to read alone.
        EXPECT_EQ(errors.text(), "ERROR: IOrgbe while reading file\n");
    }
}

TEST(RGBERead, AScanLineOfTheWrongWidthFailsWithTheCodecsLine)
{
    RGBEPlugin rgbe;
    // The header says 640 but the scan line's marker says 639, stored high byte first as 2, 127.
    std::string data = rgbeHeader(640, 1) + pixelBytes({2, 2, 639 >> 8, 639 & 0xff});
    // A coded line of 640 needs at least six 2-byte runs for each of its four planes, 48 bytes.
    // With 64 the data is not too short, and the width is what fails.
    data += std::string(64, '\x01');
    const std::string path = rgbe.file("wrong.hdr", data);
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_EQ(messageOf<IOException>([&] { rgbe.read(path); }), "RGBE I/O: can't get pixel data for " + path);
    EXPECT_EQ(errors.text(), "ERROR: IOrgbe: wrong scanline width\n");
}

TEST(RGBERead, PacketsBeyondTheScanLineAreBadData)
{
    RGBEPlugin rgbe;
    // The marker of a coded scan line of width 8; four planes of 8 bytes each have to follow.
    const std::string start = rgbeHeader(8, 1) + pixelBytes({2, 2, 0, 8});
    const struct
    {
        // A count above 128 means a run of count - 128, and a lower one means that many literal
        // bytes. The first two cases give 9 bytes at once to a plane of 8, the third has a count
        // of zero, and the fourth reaches 9 by a run of 4 and a run of 5.
        std::string planes;
        // The 64 bytes of padding keep the first four cases from running out of data, so they
        // report bad data. The last two do run out. The shortest coding of four planes is 8 bytes:
        // the fifth case has 9 and is read until it ends, the sixth has only 3.
        const char* error;
    } cases[] = {{pixelBytes({128 + 9, 1}) + std::string(64, '\0'), "ERROR: IOrgbe: bad scanline data\n"},
                 {pixelBytes({9, 1, 2, 3, 4, 5, 6, 7, 8, 9}) + std::string(64, '\0'), "ERROR: IOrgbe: bad scanline data\n"},
                 {std::string(64, '\0'), "ERROR: IOrgbe: bad scanline data\n"},
                 {pixelBytes({128 + 4, 1, 128 + 5, 1}) + std::string(64, '\0'), "ERROR: IOrgbe: bad scanline data\n"},
                 // Cut in its last plane.
                 {pixelBytes({128 + 8, 1, 128 + 8, 2, 128 + 8, 3, 8, 1, 2}), "ERROR: IOrgbe while reading file\n"},
                 // Too short for any image of its size: refused before reading.
                 {pixelBytes({8, 1, 2}), "ERROR: IOrgbe while reading file\n"}};
    for (const auto& c : cases)
    {
        const std::string path = rgbe.file("bad.hdr", start + c.planes);
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        EXPECT_EQ(messageOf<IOException>([&] { rgbe.read(path); }), "RGBE I/O: can't get pixel data for " + path);
        EXPECT_EQ(errors.text(), c.error);
    }
}
