// fmt_yuv as the host uses it: frames made in the test and by ImageMagick's
// `convert`, read through the loaded plug-in.
#include <ZolTest/LoadedImagePlugin.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>

#include "FrameRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace ZolFB;
using ZolTest::messageOf;

namespace {

// Not a gtest fixture: each test creates its own, so none depends on plug-in state left by
// another.
struct YUVPlugin : ZolTest::LoadedImagePlugin
{
    YUVPlugin() : LoadedImagePlugin("fmt_yuv") {}
};

// Every sample of `plane` equals `value`.
bool planeIs(const FrameBuffer& plane, unsigned char value)
{
    // Going through scanline() keeps any padding between rows out of the comparison.
    for (int row = 0; row < plane.height(); ++row)
        for (int x = 0; x < plane.width(); ++x)
            if (plane.scanline<unsigned char>(row)[x] != value) return false;
    return true;
}

} // namespace

TEST(YUVPlugin, RegistersTheRawYUVType)
{
    YUVPlugin yuv;
    EXPECT_EQ(yuv.io->identifier(), "IOyuv");
    EXPECT_EQ(yuv.io->sortKey(), "mx");
    EXPECT_EQ(yuv.io->about(), "Raw 4:2:2 HD/SD YUV");
    ASSERT_EQ(yuv.io->fileTypes().size(), 1u);
    EXPECT_EQ(yuv.io->fileTypes()[0].extension, "yuv");
    EXPECT_EQ(yuv.io->fileTypes()[0].description, "YCbCr raw image file");
    EXPECT_EQ(yuv.io->fileTypes()[0].capabilities, 0x10004u);
}

TEST(YUVFrame, TheFileLengthGivesTheFrameSize)
{
    YUVPlugin yuv;
    const struct
    {
        // Each length is width * height * 2, as 4:2:2 takes two bytes per pixel: 640 * 486 * 2 =
        // 622080. The length is the only clue to the frame size, since raw files have no header.
        size_t bytes;
        int width, height;
    } sizes[] = {{622080, 640, 486},   {691200, 720, 480},   {699840, 720, 486},
                 {737280, 720, 512}, {1843200, 1280, 720}, {4147200, 1920, 1080}};
    for (const auto& s : sizes)
    {
        const FBInfo info = yuv.info(yuv.file("f.yuv", std::string(s.bytes, '\x80')));
        EXPECT_EQ(info.width, s.width);
        EXPECT_EQ(info.height, s.height);
        EXPECT_EQ(info.numChannels, 3);
        EXPECT_EQ(info.dataType, FrameBuffer::UCHAR);
        EXPECT_EQ(info.orientation, FrameBuffer::TOPLEFT);
    }
    // One byte more than the largest frame, an empty file and one byte less than the smallest: the
    // length has to match exactly, and info and read must refuse with the same message.
    for (const size_t bytes : {size_t(4147201), size_t(0), size_t(622079)})
    {
        const std::string path = yuv.file("f.yuv", std::string(bytes, '\x80'));
        const std::string message = "YUV: Unsupported file size: " + std::to_string(bytes);
        EXPECT_EQ(messageOf<IOException>([&] { yuv.info(path); }), message);
        EXPECT_EQ(messageOf<IOException>([&] { yuv.read(path); }), message);
    }
}

TEST(YUVFrame, PixelPairsShareTheirChromaSamples)
{
    YUVPlugin yuv;
    // 699840 bytes select 720 x 486, so a row takes 1440 bytes and the second one starts at that
    // offset.
    std::string bytes(699840, '\0');
    // The byte order is U Y V Y, so the first four bytes give two pixels with luma 16 and 235 that
    // share U 128 and V 128. The next four give luma 0x30 and 0x50 with U 0x20 and V 0x40.
    // replace() takes the literal as a C string, so none of its bytes may be zero.
    bytes.replace(0, 8, "\x80\x10\x80\xEB\x20\x30\x40\x50");
    bytes.replace(1440, 4, "\x01\x02\x03\x04"); // the second row
    const auto fb = yuv.read(yuv.file("f.yuv", bytes));
    ASSERT_EQ(fb->numPlanes(), 3);
    const FrameBuffer* u = fb->nextPlane();
    const FrameBuffer* v = u->nextPlane();
    EXPECT_EQ(fb->channelNames(), FrameBuffer::StringVector{"Y"});
    EXPECT_EQ(u->channelNames(), FrameBuffer::StringVector{"U"});
    EXPECT_EQ(v->channelNames(), FrameBuffer::StringVector{"V"});
    EXPECT_EQ(fb->width(), 720);
    // Chroma is halved across but not down: U and V have 360 columns and all 486 rows.
    EXPECT_EQ(u->width(), 360);
    EXPECT_EQ(v->height(), 486);
    EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
    const unsigned char* y0 = fb->scanline<unsigned char>(0);
    EXPECT_EQ((std::vector<int>{y0[0], y0[1], y0[2], y0[3]}), (std::vector<int>{16, 235, 0x30, 0x50}));
    EXPECT_EQ((std::vector<int>{u->scanline<unsigned char>(0)[0], u->scanline<unsigned char>(0)[1]}),
              (std::vector<int>{128, 0x20}));
    EXPECT_EQ((std::vector<int>{v->scanline<unsigned char>(0)[0], v->scanline<unsigned char>(0)[1]}),
              (std::vector<int>{128, 0x40}));
    EXPECT_EQ(fb->scanline<unsigned char>(1)[1], 4);
    EXPECT_EQ(u->scanline<unsigned char>(1)[0], 1);
    EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::Rec601());
    EXPECT_EQ(fb->conversion(), ColorSpace::Rec601());
}

// ImageMagick writes full-range Rec. 601 UYVY: pure red is Y 76, U 84, V 255,
// and a gradient from black at the top runs down the rows.
TEST(YUVFrame, ReadsFramesWrittenByImageMagick)
{
    YUVPlugin yuv;
    const std::string red = yuv.dir.file("red.yuv");
    const std::string ramp = yuv.dir.file("ramp.yuv");
    // Joining the commands with && makes the status nonzero if either fails, and the assertion
    // then stops the test before it reads a missing file.
    ASSERT_EQ(ZolTest::run("convert -size 720x486 xc:'rgb(255,0,0)' uyvy:" + red + " && convert -size 640x486 "
                           "gradient:black-white uyvy:" + ramp),
              0);
    const auto fb = yuv.read(red);
    EXPECT_TRUE(planeIs(*fb, 76));
    EXPECT_TRUE(planeIs(*fb->nextPlane(), 84));
    EXPECT_TRUE(planeIs(*fb->nextPlane()->nextPlane(), 255));
    const auto gradient = yuv.read(ramp);
    EXPECT_EQ(gradient->width(), 640);
    // Every column of the gradient is alike, so column 17 stands for the row; 485 is the last of
    // the 486 rows.
    EXPECT_EQ(gradient->scanline<unsigned char>(0)[17], 0);
    EXPECT_EQ(gradient->scanline<unsigned char>(485)[17], 255);
}

TEST(YUVFrame, AFileThatCannotBeReadIsAnError)
{
    YUVPlugin yuv;
    const std::string missing = yuv.dir.file("missing.yuv");
    EXPECT_EQ(messageOf<IOException>([&] { yuv.info(missing); }), "YUV: can't open file: " + missing);
    EXPECT_EQ(messageOf<IOException>([&] { yuv.read(missing); }), "YUV: can't open file: " + missing);
}

// The file is opened after its size was taken; one that has shrunk since
// then is an error, not rows handed on unread.
TEST(YUVFrame, AFileShorterThanItsSizeSaidIsAnError)
{
    FrameBuffer fb;
    // The divisors make U and V 320 wide and as tall as Y, so a complete frame is 622080 bytes.
    fb.restructurePlanar(640, 486, {1, 2, 2}, {1, 1, 1}, {"Y", "U", "V"}, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT);
    // Nothing at all, one byte short of the first row (640 * 2 = 1280), and one byte short of the
    // whole frame.
    for (const size_t bytes : {size_t(0), size_t(1279), size_t(622079)})
    {
        // The stream reads straight from this string's storage, so the string must outlive the
        // fclose below.
        std::string data(bytes, '\x80');
        // Some C libraries refuse a length of 0, so the empty case opens one byte, the string's
        // terminator, and consumes it on the next line. The reader then starts at the end of the
        // data.
        std::FILE* file = ::fmemopen(data.data(), std::max<size_t>(bytes, 1), "rb");
        if (bytes == 0) std::fgetc(file);
        EXPECT_EQ(messageOf<IOException>([&] { YUV::readFrameRows(file, fb, "cut.yuv"); }),
                  "YUV: can't open file: cut.yuv");
        std::fclose(file);
    }
}
