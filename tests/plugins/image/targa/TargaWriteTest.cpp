// Writing Targa files: the header for each buffer, raw and run-length pixel
// data, conversions, refusals and failed writes; ImageMagick and our reader
// read what we write.
#include "TargaHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/FileSizeLimit.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/Exception.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A 5 x 3 8-bit buffer of `channels` whose every sample differs.
std::unique_ptr<FrameBuffer> ramp(int channels, FrameBuffer::Orientation orientation)
{
    auto fb = std::make_unique<FrameBuffer>(5, 3, channels, FrameBuffer::UCHAR, nullptr, nullptr, orientation);
    for (int i = 0; i < 5 * 3 * channels; ++i) fb->pixels()[i] = uint8_t(i * 11 + 3);
    return fb;
}

std::string write(const TargaHarness& tga, const FrameBuffer& fb, const std::string& codec, const std::string& name = "out.tga")
{
    FrameBufferIO::WriteRequest request;
    request.codec = codec;
    const std::string path = tga.dir.file(name);
    tga.io->writeImage(fb, path, request);
    return path;
}

} // namespace

TEST(TargaWrite, AOneColourRowOfThreeHundredPixelsIsThreeRunPackets)
{
    const TargaHarness tga;
    FrameBuffer fb(300, 1, 3, FrameBuffer::UCHAR);
    for (int x = 0; x < 300; ++x) fb.pixels()[3 * x] = 0x30, fb.pixels()[3 * x + 1] = 0x20, fb.pixels()[3 * x + 2] = 0x10;
    const std::vector<unsigned char> rle = fileBytes(write(tga, fb, "RLE"));
    ASSERT_EQ(rle.size(), 18u + 12u);
    EXPECT_EQ(rle[2], 10);
    EXPECT_EQ(rle[16], 24);
    EXPECT_EQ(std::vector<unsigned char>(rle.begin() + 18, rle.end()),
              (std::vector<unsigned char>{0xFF, 0x10, 0x20, 0x30, 0xFF, 0x10, 0x20, 0x30, 0xAB, 0x10, 0x20, 0x30}));
    for (const char* codec : {"rle", "RAW", ""})
    {
        const std::vector<unsigned char> raw = fileBytes(write(tga, fb, codec));
        EXPECT_EQ(raw.size(), 18u + 900u) << codec;
        EXPECT_EQ(raw[2], 2) << codec;
    }
}

TEST(TargaWrite, EveryOrientationReadsAsTheBufferShowsIt)
{
    const TargaHarness tga;
    struct Case
    {
        FrameBuffer::Orientation orientation;
        int originBits;
    };
    for (const Case& c : {Case{FrameBuffer::NATURAL, 0x00}, Case{FrameBuffer::BOTTOMRIGHT, 0x10},
                          Case{FrameBuffer::TOPLEFT, 0x20}, Case{FrameBuffer::TOPRIGHT, 0x30}})
        for (int channels : {3, 4})
            for (const char* codec : {"RAW", "RLE"})
            {
                SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(channels) + " " + codec);
                const auto fb = ramp(channels, c.orientation);
                const std::string path = write(tga, *fb, codec);
                const std::vector<unsigned char> bytes = fileBytes(path);
                EXPECT_EQ(bytes[16], channels * 8);
                EXPECT_EQ(bytes[17], c.originBits | (channels == 4 ? 8 : 0));
                EXPECT_EQ(imageMagickRGBA(path), seenRGBA(*fb));
                const auto back = tga.read(path);
                EXPECT_EQ(seenRGBA(*back), seenRGBA(*fb));
                EXPECT_EQ(attributeText(*back, "TARGA/Signature"), "N/A");
                EXPECT_FALSE(back->hasAttribute("TARGA/AuthorName"));
                EXPECT_FALSE(back->hasAttribute("PartialImage"));
            }
}

TEST(TargaWrite, OtherSampleTypesAndPlanesBecomeEightBitRGB)
{
    const TargaHarness tga;
    FrameBuffer wide(2, 1, 3, FrameBuffer::USHORT);
    const uint16_t samples[] = {65535, 0, 32896, 0, 65535, 257};
    std::memcpy(wide.pixels(), samples, sizeof samples);
    FrameBuffer floats(2, 1, 3, FrameBuffer::FLOAT);
    const float values[] = {1.0f, 0.0f, 128 / 255.0f, 0.0f, 1.0f, 1 / 255.0f};
    std::memcpy(floats.pixels(), values, sizeof values);
    FrameBuffer planar;
    planar.restructurePlanar(2, 1, {"R", "G", "B"}, FrameBuffer::USHORT);
    for (int p = 0; p < 3; ++p)
    {
        FrameBuffer* plane = &planar;
        for (int k = 0; k < p; ++k) plane = plane->nextPlane();
        plane->pixels<uint16_t>()[0] = samples[p];
        plane->pixels<uint16_t>()[1] = samples[3 + p];
    }
    for (const FrameBuffer* fb : std::vector<const FrameBuffer*>{&wide, &floats, &planar})
    {
        const std::vector<unsigned char> bytes = fileBytes(write(tga, *fb, "RAW"));
        ASSERT_EQ(bytes.size(), 18u + 6u);
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 18, bytes.end()),
                  (std::vector<unsigned char>{128, 0, 255, 1, 255, 0}));
    }
    EXPECT_EQ(wide.dataType(), FrameBuffer::USHORT);
    EXPECT_EQ(planar.numPlanes(), 3);
}

TEST(TargaWrite, BuffersAFileCannotHoldAreRefusedAndLeaveNoFile)
{
    const TargaHarness tga;
    const FrameBuffer grey(4, 4, 1, FrameBuffer::UCHAR), greyAlpha(4, 4, 2, FrameBuffer::UCHAR),
        five(4, 4, 5, FrameBuffer::UCHAR), wide(65536, 1, 3, FrameBuffer::UCHAR);
    for (const FrameBuffer* fb : {&grey, &greyAlpha, &five, &wide})
    {
        const std::string path = tga.dir.file("refused.tga");
        EXPECT_EQ(messageOf<IOException>([&] { write(tga, *fb, "RLE", "refused.tga"); }),
                  "TARGA: cannot write TARGA file " + path);
        EXPECT_FALSE(exists(path));
    }
    const std::string nowhere = tga.dir.file("no/such/folder.tga");
    EXPECT_EQ(messageOf<IOException>([&] { tga.io->writeImage(grey, nowhere, {}); }).substr(0, 31),
              "TARGA: cannot write TARGA file ");
}

TEST(TargaWrite, AFailedWriteRaisesAndLeavesNoFile)
{
    const TargaHarness tga;
    const auto fb = ramp(3, FrameBuffer::NATURAL);
    FrameBuffer big(200, 200, 4, FrameBuffer::UCHAR);
    std::memset(big.pixels(), 7, big.planeSize());
    const std::string path = tga.dir.file("full.tga");
    {
        const ZolTest::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.active());
        FrameBufferIO::WriteRequest request;
        EXPECT_EQ(messageOf<IOException>([&] { tga.io->writeImage(big, path, request); }),
                  "TARGA: cannot write TARGA file " + path);
    }
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(messageOf<IOException>([&] { tga.io->writeImage(*fb, "/dev/full", {}); }),
              "TARGA: cannot write TARGA file /dev/full");
    EXPECT_TRUE(exists("/dev/full"));
}
