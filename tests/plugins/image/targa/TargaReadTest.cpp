// Reading Targa files: files of ImageMagick and files built byte by byte, in
// every pixel depth and compression, with both I/O methods.
#include "TargaHarness.h"

#include <ZolTest/AttributeText.h>

#include <fstream>

using namespace ZolFB;
using ZolTest::attributeText;

namespace {

// A 7 x 5 RGBA source in which every byte differs from its neighbours.
std::string writeSource(const TargaHarness& tga)
{
    const std::string path = tga.dir.file("source.rgba");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 7 * 5 * 4; ++i) out.put(char(i * 7 + (i % 4 == 3 ? 100 : 0)));
    return path;
}

unsigned char descriptorOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(17);
    return static_cast<unsigned char>(in.get());
}

} // namespace

TEST(TargaRead, FilesOfImageMagickReadAsItSeesThem)
{
    const TargaHarness tga;
    const std::string source = writeSource(tga);
    for (const char* compression : {"None", "RLE"})
        for (const char* alpha : {"-alpha on", "-alpha off"})
            for (const char* origin : {"TopLeft", "BottomLeft"})
            {
                SCOPED_TRACE(std::string(compression) + " " + alpha + " " + origin);
                const std::string path = tga.dir.file("im.tga");
                ASSERT_EQ(ZolTest::run(std::string("convert -size 7x5 -depth 8 rgba:") + source + " " + alpha +
                                       " -orient " + origin + " -compress " + compression + " " + path),
                          0);
                EXPECT_EQ(descriptorOf(path) & 0x20, std::string(origin) == "TopLeft" ? 0x20 : 0);
                for (const char* method : {"--ioMethod 0", "--ioMethod 1"})
                {
                    const TargaHarness reader(method);
                    const auto fb = reader.read(path);
                    EXPECT_EQ(fb->numChannels(), 4);
                    EXPECT_EQ(fb->dataType(), FrameBuffer::UCHAR);
                    EXPECT_EQ(fb->orientation(),
                              std::string(origin) == "TopLeft" ? FrameBuffer::TOPLEFT : FrameBuffer::NATURAL);
                    EXPECT_EQ(seenRGBA(*fb), imageMagickRGBA(path)) << method;
                    EXPECT_FALSE(fb->hasAttribute("PartialImage"));
                }
            }
}

TEST(TargaRead, SixteenBitPixelsTakeTheirFiveBitFieldsAndFullAlpha)
{
    const TargaHarness tga;
    // Words 0x7FFF, 0xFFFF (bit 15 ignored), 0x7C00 (red), 0x03E0 (green), 0x001F (blue), 0x0421.
    const auto fb = tga.read(tga.make("16.tga", "width=6 height=1 depth=16 pixels=ff7fffff007ce0031f002104"));
    const std::vector<unsigned char> expected{248, 248, 248, 255, 248, 248, 248, 255, 248, 0, 0, 255,
                                              0,   248, 0,   255, 0,   0,   248, 255, 8,   8, 8, 255};
    EXPECT_EQ(std::vector<unsigned char>(fb->pixels(), fb->pixels() + 24), expected);
}

TEST(TargaRead, TheDescriptionCountsAlphaOnlyForFifteenAlphaBits)
{
    const TargaHarness tga;
    struct Case
    {
        int descriptor, infoChannels;
        FrameBuffer::Orientation orientation;
    };
    for (const Case& c : {Case{0x08, 3, FrameBuffer::NATURAL}, Case{0x0F, 4, FrameBuffer::NATURAL},
                          Case{0x18, 3, FrameBuffer::BOTTOMRIGHT}, Case{0x28, 3, FrameBuffer::TOPLEFT},
                          Case{0x3F, 4, FrameBuffer::TOPRIGHT}})
    {
        const std::string path =
            tga.make("a.tga", "width=1 height=1 depth=32 descriptor=" + std::to_string(c.descriptor) + " pixels=01020380");
        const FBInfo info = tga.info(path);
        EXPECT_EQ(info.numChannels, c.infoChannels) << c.descriptor;
        EXPECT_EQ(info.orientation, c.orientation) << c.descriptor;
        EXPECT_EQ(info.dataType, FrameBuffer::UCHAR);
        const auto fb = tga.read(path);
        EXPECT_EQ(fb->numChannels(), 4);
        EXPECT_EQ(fb->orientation(), c.orientation);
        EXPECT_EQ(std::vector<unsigned char>(fb->pixels(), fb->pixels() + 4), (std::vector<unsigned char>{3, 2, 1, 0x80}));
    }
}

TEST(TargaRead, PixelsStartAfterTheImageIDAndTheColourMap)
{
    const TargaHarness tga;
    const auto fb = tga.read(tga.make("map.tga", "width=2 height=1 id=shot42 cmaptype=1 cmaplength=3 cmapsize=15 "
                                                 "cmapdata=aaaaaaaaaaaa pixels=010203040506"));
    EXPECT_EQ(std::vector<unsigned char>(fb->pixels(), fb->pixels() + 8),
              (std::vector<unsigned char>{3, 2, 1, 255, 6, 5, 4, 255}));
    EXPECT_EQ(attributeText(*fb, "TARGA/ImageIdentifier"), "shot42");
}

TEST(TargaRead, RunLengthPacketsRunAcrossRowsAndStopWhereTheBufferIsFull)
{
    const TargaHarness tga;
    // 3 x 2: a run of 4 pixels crosses the first row's end; a raw packet of 2,
    // then a run of 128 of which nothing fits.
    const auto fb = tga.read(tga.make("rle.tga", "type=10 width=3 height=2 pixels=83010203" "01a0b0c0d0e0f0" "ff090909"));
    const std::vector<unsigned char> expected{3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255,
                                              3, 2, 1, 255, 192, 176, 160, 255, 240, 224, 208, 255};
    EXPECT_EQ(std::vector<unsigned char>(fb->pixels(), fb->pixels() + 24), expected);
    EXPECT_FALSE(fb->hasAttribute("PartialImage"));

    const auto over = tga.read(tga.make("over.tga", "type=10 width=2 height=1 pixels=ff010203"));
    EXPECT_EQ(std::vector<unsigned char>(over->pixels(), over->pixels() + 8),
              (std::vector<unsigned char>{3, 2, 1, 255, 3, 2, 1, 255}));
}

TEST(TargaRead, FifteenBitFilesAreShapedAndClearedButNotDecoded)
{
    const TargaHarness tga;
    const auto fb = tga.read(tga.make("15.tga", "width=2 height=2 depth=15 pixels=ffffffffffffffff"));
    EXPECT_EQ(fb->width(), 2);
    EXPECT_EQ(fb->numChannels(), 4);
    EXPECT_EQ(std::vector<unsigned char>(fb->pixels(), fb->pixels() + 16), std::vector<unsigned char>(16, 0));
    EXPECT_EQ(attributeText(*fb, "TARGA/PixelDepth"), "15");
    EXPECT_EQ(attributeText(*fb, "TARGA/ImageType"), "Uncompressed True-color");
    EXPECT_FALSE(fb->hasAttribute("PartialImage"));
}

TEST(TargaRead, AReusedBufferLosesItsPlanesAndItsPartialMark)
{
    const TargaHarness tga;
    FrameBuffer fb;
    fb.restructurePlanar(4, 4, {"R", "G", "B"}, FrameBuffer::FLOAT);
    fb.newAttribute<double>("PartialImage", 1.0);
    tga.io->readImage(fb, tga.make("one.tga", "width=1 height=1 pixels=010203"), {});
    EXPECT_EQ(fb.numPlanes(), 1);
    EXPECT_EQ(fb.numChannels(), 4);
    EXPECT_FALSE(fb.hasAttribute("PartialImage"));
}
