// Writing PNG files: each layout read back by ImageMagick and by libpng as
// what was expected, rows in the order the buffer's orientation says, and a
// failed write leaving no file.
#include "PngHarness.h"

#include <ZolTest/RowsTopFirst.h>

#include <ZolTest/MessageOf.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/ColorSpace.h>
#include <ZolFB/Operations.h>
#include <ZolUtil/Path.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using ZolFB::FrameBuffer;

namespace {

// A buffer of `channels` channels of `type` whose samples are a ramp.
std::unique_ptr<FrameBuffer> ramp(int width, int height, int channels, FrameBuffer::DataType type,
                                  FrameBuffer::Orientation orientation)
{
    auto fb = std::make_unique<FrameBuffer>(width, height, channels, type, nullptr, nullptr, orientation);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
        {
            const unsigned v = unsigned(x * 11 + y * 23);
            switch (type)
            {
            case FrameBuffer::UCHAR: fb->scanline<uint8_t>(y)[x] = uint8_t(v); break;
            case FrameBuffer::USHORT: fb->scanline<uint16_t>(y)[x] = uint16_t(v * 251); break;
            default: fb->scanline<float>(y)[x] = float(v % 256) / 255.0f; break;
            }
        }
    return fb;
}

// ImageMagick's reading of the file: samples of `depth` bits in the file's
// own channel layout ("gray", "graya" is not offered: grey files only), top row first.
std::vector<uint8_t> convertRead(const std::string& path, const char* map, int depth)
{
    std::string out;
    EXPECT_EQ(ZolTest::run("convert " + path + " -depth " + std::to_string(depth) + " -endian LSB " + map + ":-", &out), 0);
    return std::vector<uint8_t>(out.begin(), out.end());
}

} // namespace

TEST(PngWrite, LayoutsReadBackAsExpected)
{
    struct Case
    {
        const char* name;
        int channels;
        FrameBuffer::DataType type;
        FrameBuffer::Orientation orientation;
        const char* map; // ImageMagick's name of the written layout
        int depth;
        // The buffer the file should hold, from the one written.
        std::function<FrameBuffer*(const FrameBuffer&)> expected;
    };
    const auto same = [](const FrameBuffer& fb) { return fb.copy(); };
    const Case cases[] = {
        {"rgba16", 4, FrameBuffer::USHORT, FrameBuffer::TOPLEFT, "rgba", 16, same},
        {"rgb8", 3, FrameBuffer::UCHAR, FrameBuffer::NATURAL, "rgb", 8, same},
        {"float", 3, FrameBuffer::FLOAT, FrameBuffer::TOPLEFT, "rgb", 8,
         [](const FrameBuffer& fb) { return const_cast<FrameBuffer*>(ZolFB::copyConvert(&fb, FrameBuffer::UCHAR)); }},
        {"five-channels", 5, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT, "gray", 8,
         [](const FrameBuffer& fb) { return ZolFB::channelMap(&fb, {"R"}); }},
        {"srgb-tagged", 3, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT, "rgb", 8,
         [](const FrameBuffer& fb) {
             std::unique_ptr<const FrameBuffer> linear(ZolFB::convertToLinearRGB709(&fb));
             return const_cast<FrameBuffer*>(ZolFB::copyConvert(linear.get(), FrameBuffer::UCHAR));
         }},
        {"mirrored", 4, FrameBuffer::UCHAR, FrameBuffer::BOTTOMRIGHT, "rgba", 8,
         [](const FrameBuffer& fb) {
             FrameBuffer* copy = fb.copy();
             ZolFB::flop(copy);
             return copy;
         }},
    };
    PngHarness h;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto fb = ramp(13, 6, c.channels, c.type, c.orientation);
        if (std::string(c.name) == "srgb-tagged")
        {
            fb->setPrimaryColorSpace(ZolFB::ColorSpace::Rec709());
            fb->setTransferFunction(ZolFB::ColorSpace::sRGB());
        }
        const std::string path = h.dir.file(std::string(c.name) + ".png");
        h.io->writeImage(*fb, path, {});

        std::unique_ptr<FrameBuffer> expected(c.expected(*fb));
        const std::vector<uint8_t> want = ZolTest::rowsTopFirst(*expected);
        EXPECT_EQ(convertRead(path, c.map, c.depth), want);
        if (c.depth == 8)
        {
            EXPECT_EQ(simplifiedRead(path, expected->numChannels()), want);
        }
        EXPECT_EQ(ZolTest::rowsTopFirst(*h.read(path)), want);
    }
}

TEST(PngWrite, FailuresLeaveNoFile)
{
    PngHarness h;
    const auto fb = ramp(4, 4, 3, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT);
    const std::string missing = h.dir.file("no/such/folder.png");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.io->writeImage(*fb, missing, {}); }),
              "PNG: error open file " + missing);

    const FrameBuffer noWidth(0, 4, 3, FrameBuffer::UCHAR), noChannels(4, 4, 0, FrameBuffer::UCHAR);
    for (const FrameBuffer* empty : {&noWidth, &noChannels})
    {
        const std::string path = h.dir.file("empty.png");
        EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { h.io->writeImage(*empty, path, {}); }),
                  "PNG: error reading " + path);
        EXPECT_FALSE(ZolUtil::fileExists(path));
    }
}
