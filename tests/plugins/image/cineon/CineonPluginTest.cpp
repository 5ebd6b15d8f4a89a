// fmt_cineon as the host uses it: options, description, reading, attributes
// and writing, with files made by our writer and checked by oiiotool.
#include <ZolImg/CineonIff.h>

#include <ZolTest/AttributeText.h>
#include <ZolTest/FileSizeLimit.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/ColorSpace.h>
#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace ZolFB;
using ZolImg::CineonIff;
using Pixel = ZolMath::Vec4<float>;
using ZolTest::attributeText;
using ZolTest::messageOf;
using ZolTest::noAttribute;

namespace {

// Drives the loaded plug-in through its FrameBufferIO interface. Each fixture has its own
// directory and loads the plug-in with its own options, so a test that needs two storage formats
// creates two fixtures. Input files come from the float writer and are then patched or cut, which
// lets a test damage one header field and leave the others valid. Reading and describing are
// checked against those files, while the plug-in's own writer is checked by reading back and by an
// outside tool.
struct Cineon
{
    ZolTest::TempDir dir;
    // Held by pointer because it has to be created in the constructor body, after the options are
    // in the environment. It stays a member because io is obtained from it and is not owned here.
    std::unique_ptr<ZolTest::PluginLoader> loader;
    FrameBufferIO* io = nullptr;

    explicit Cineon(const char* args = nullptr)
    {
        // Lives until the constructor returns, so both the load and the object lookup must happen
        // within this scope to run with the options set.
        const ZolTest::ScopedEnv options("IOCIN_ARGS", args);
        loader = std::make_unique<ZolTest::PluginLoader>("fmt_cineon");
        io = loader->object<FrameBufferIO>();
    }

    // A file from our float writer (width x height, value v everywhere), its
    // header then patched byte by byte, its pixel data cut to `pixelBytes`.
    std::string file(int width, int height, float v, const std::vector<std::pair<size_t, unsigned char>>& patches = {},
                     long pixelBytes = -1) const
    {
        std::vector<Pixel> pixels(size_t(width * height), Pixel(v, v, v, 1.0f));
        const CineonIff::FloatImage image(width, height, pixels.data());
        // The name is fixed, so a second call on the same fixture replaces the earlier file. Use
        // each path before asking for the next one.
        const std::string path = dir.file("f.cin");
        CineonIff::write(&image, path.c_str(), 0, 0, 0, false);
        // Opening for both input and output keeps the existing contents; output alone would empty
        // the file before the patches.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        for (const auto& [offset, byte] : patches)
        {
            f.seekp(std::streamoff(offset));
            f.put(char(byte));
        }
        // Closing flushes the patched bytes before the file is cut by path.
        f.close();
        // A negative count leaves the data whole, and 0 leaves only the 2048-byte header.
        if (pixelBytes >= 0) ::truncate(path.c_str(), 2048 + pixelBytes);
        return path;
    }

    // Exceptions from the plug-in pass straight through, which the tests of bad files rely on to
    // get at the message.
    std::unique_ptr<FrameBuffer> read(const std::string& path) const
    {
        auto fb = std::make_unique<FrameBuffer>();
        io->readImage(*fb, path, FrameBufferIO::ReadRequest());
        return fb;
    }
};

} // namespace

// Its options are tested with DPX's, in the film-scan library's tests.
TEST(CineonPlugin, AttributesAndRegistration)
{
    Cineon cin("--format RGB10");
    cin.io->setStringAttribute("format", "RGB10");
    // The format name is normalised when set: RGB10 reads back as RGB10_A2.
    EXPECT_EQ(cin.io->getStringAttribute("format"), "RGB10_A2");
    cin.io->setBoolAttribute("useChromaticities", true);
    // The two spellings are separate keys here: setting the first leaves the second false.
    EXPECT_FALSE(cin.io->getBoolAttribute("useChromaticies"));
    cin.io->setBoolAttribute("useChromaticies", true);
    EXPECT_TRUE(cin.io->getBoolAttribute("useChromaticies"));
    EXPECT_EQ(cin.io->about(), "Cineon (Plimb)");
    EXPECT_EQ(cin.io->sortKey(), "m6");
    ASSERT_EQ(cin.io->fileTypes().size(), 2u);
    EXPECT_EQ(cin.io->fileTypes()[1].extension, "cineon");
    EXPECT_EQ(cin.io->fileTypes()[0].capabilities, 65548u);
}

TEST(CineonPlugin, DescriptionFollowsTheStorageFormat)
{
    Cineon packed("--format RGB10_A2");
    FBInfo info;
    packed.io->getImageInfo(packed.file(4, 2, 0.5f), info);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    // A packed pixel keeps its three codes in one word, so it counts as one channel, whereas the
    // planar format below reports three.
    EXPECT_EQ(info.numChannels, 1);
    EXPECT_EQ(info.dataType, FrameBuffer::PACKED_R10_G10_B10_X2);

    Cineon planar("--format RGB16_PLANAR");
    FBInfo planarInfo;
    planar.io->getImageInfo(planar.file(4, 2, 0.5f), planarInfo);
    EXPECT_EQ(planarInfo.numChannels, 3);
    EXPECT_EQ(planarInfo.dataType, FrameBuffer::USHORT);
    EXPECT_EQ(planarInfo.orientation, FrameBuffer::TOPLEFT);
}

TEST(CineonPlugin, ReadsTheCodeValues)
{
    Cineon cin("--format RGB16_PLANAR");
    const auto fb = cin.read(cin.file(4, 2, 1.0f));
    ASSERT_EQ(fb->numPlanes(), 3);
    // The last pixel of the second row in the second plane, so row and plane stepping are both
    // covered. Code 1023 expands to the full 65535.
    EXPECT_EQ(fb->nextPlane()->scanline<uint16_t>(1)[3], 65535);
    EXPECT_FALSE(fb->hasAttribute("PartialImage"));
    EXPECT_EQ(attributeText(*fb, "ChannelsInFile"), "3");

    Cineon rgba("--format RGBA8");
    const auto fb8 = rgba.read(rgba.file(1, 1, 0.5f));
    // The file has no alpha channel; the reader fills it with 255.
    EXPECT_EQ((std::vector<uint8_t>(fb8->pixels<uint8_t>(), fb8->pixels<uint8_t>() + 4)),
              (std::vector<uint8_t>{128, 128, 128, 255}));
}

TEST(CineonPlugin, ShortAndBadFiles)
{
    Cineon cin("--format RGB8");
    // 4 x 2 pixels with 28 bytes of data: the first row only.
    const auto partial = cin.read(cin.file(4, 2, 1.0f, {}, 28));
    EXPECT_EQ(partial->scanline<uint8_t>(0)[11], 255);
    // A row takes 4 * 4 = 16 bytes, so 28 bytes hold 12 of the second row's. Its first pixel is
    // present in the file, yet an incomplete row stays black as a whole.
    EXPECT_EQ(partial->scanline<uint8_t>(1)[0], 0);
    EXPECT_EQ(partial->attributeValue<float>("PartialImage"), 1.0f);

    // With no pixel data at all there is no partial image to return, so this is an error.
    const std::string noData = cin.file(4, 2, 1.0f, {}, 0);
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { cin.read(noData); }), "CIN: file truncated: " + noData);

    // Reversing the magic number gives the byte-swapped form, which the plug-in refuses both when
    // reading and when describing.
    const std::string little = cin.file(1, 1, 1.0f, {{0, 0xD7}, {1, 0x5F}, {2, 0x2A}, {3, 0x80}});
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { cin.read(little); }), "CIN: cannot open " + little);
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] {
                  FBInfo info;
                  cin.io->getImageInfo(little, info);
              }),
              "CIN: cannot open " + little);

    // Width 0xFFFFFFFF in the first channel record.
    const std::string huge = cin.file(1, 1, 1.0f, {{200, 0xFF}, {201, 0xFF}, {202, 0xFF}, {203, 0xFF}});
    // The size is reported as unsigned, so all bits set must not show up as -1.
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { cin.read(huge); }), "CIN: bad image size 4294967295 x 1: " + huge);

    const std::string tiny = cin.dir.file("tiny.cin");
    // The magic number is right but the rest of the header is absent, so the message is about
    // truncation and not about opening.
    std::ofstream(tiny, std::ios::binary).write("\x80\x2A\x5F\xD7", 4);
    EXPECT_EQ(messageOf<ZolExc::Exception>([&] { cin.read(tiny); }), "CIN: file truncated: " + tiny);
}

TEST(CineonPlugin, OrientationCodes)
{
    Cineon cin("--format RGB8_PLANAR");
    struct Case
    {
        unsigned char code;
        FrameBuffer::Orientation orientation;
        const char* name;
    };
    // Code 8 has no orientation name: the image falls back to TOPLEFT and the attribute is left
    // out, unlike a real top-left file, which carries "Top Left".
    for (const Case& c : {Case{1, FrameBuffer::NATURAL, "Bottom Left"}, Case{6, FrameBuffer::TOPRIGHT, "Rotated Top Right"},
                          Case{8, FrameBuffer::TOPLEFT, noAttribute}})
    {
        const auto fb = cin.read(cin.file(2, 2, 1.0f, {{192, c.code}}));
        // In a planar image each plane carries its own orientation, so the whole chain is checked
        // and not just the first plane.
        for (const FrameBuffer* plane = fb.get(); plane; plane = plane->nextPlane())
            EXPECT_EQ(plane->orientation(), c.orientation) << int(c.code);
        EXPECT_EQ(attributeText(*fb, "CIN/Orientation"), c.name);
    }
}

TEST(CineonPlugin, HeaderAttributes)
{
    Cineon cin;
    FBInfo info;
    const std::string path = cin.file(1, 1, 1.0f);
    cin.io->getImageInfo(path, info);
    const FrameBuffer& p = info.proxy;
    // The helper writes linear codes, yet the description still says CineonLog: the label does not
    // reflect how the pixels were encoded.
    EXPECT_EQ(p.transferFunction(), ColorSpace::CineonLog());
    EXPECT_EQ(p.primaryColorSpace(), ColorSpace::Rec709());
    EXPECT_EQ(attributeText(p, "CIN/Chromaticities/white"), "(0, 0)");
    EXPECT_EQ(attributeText(p, "CIN-Origin/Gamma"), "1");
    EXPECT_EQ(attributeText(p, "CIN-Origin/Pitch"), "(0, 0)");
    EXPECT_EQ(attributeText(p, "CIN-Origin/Device"), "Plimb Software FB ");
    EXPECT_EQ(attributeText(p, "CIN-Origin/filename"), path);
    EXPECT_EQ(attributeText(p, "CIN-Film/Prefix"), "0");
    EXPECT_EQ(attributeText(p, "CIN-Film/ManufacturerID"), "0");
    EXPECT_EQ(attributeText(p, "CIN-Film/Field7"), noAttribute);
    EXPECT_EQ(attributeText(p, "CIN/Version"), "V4.5");
    EXPECT_EQ(attributeText(p, "CIN/Orientation"), "Top Left");

    // Film bytes and data sign of 255 give nothing; chromaticities can become primaries.
    Cineon primaries("--useChromaticities 1");
    FBInfo second;
    primaries.io->getImageInfo(primaries.file(1, 1, 1.0f, {{1024, 255}, {1025, 255}, {1026, 255}, {1027, 255}, {682, 255}}),
                               second);
    EXPECT_TRUE(second.proxy.hasPrimaries());
    // With the option on, the chromaticities go into the primaries instead of the attributes, not
    // into both.
    EXPECT_FALSE(second.proxy.hasAttribute("CIN/Chromaticities/white"));
    EXPECT_FALSE(second.proxy.hasAttribute("CIN-Film/Type"));
    EXPECT_FALSE(second.proxy.hasAttribute("CIN-Format/DataSign"));
    // This field was not patched, so dropping the undefined sign must leave its neighbour in
    // place.
    EXPECT_TRUE(second.proxy.hasAttribute("CIN-Format/Sense"));
}

TEST(CineonPlugin, WritesFilesThatOthersRead)
{
    Cineon cin("--format RGB16");
    // With TOPLEFT, scanline 0 is the top row. Each row is 4 * 3 = 12 bytes, the count filled
    // below.
    FrameBuffer fb(4, 2, 3, FrameBuffer::UCHAR, nullptr, nullptr, FrameBuffer::TOPLEFT);
    std::fill(fb.scanline<uint8_t>(0), fb.scanline<uint8_t>(0) + 12, 255); // top row white, bottom black
    std::fill(fb.scanline<uint8_t>(1), fb.scanline<uint8_t>(1) + 12, 0);
    const std::string path = cin.dir.file("out.cin");
    FrameBufferIO::WriteRequest request;
    cin.io->writeImage(fb, path, request);
    EXPECT_EQ(fb.scanline<uint8_t>(0)[0], 255) << "the caller's buffer is not changed";

    const auto back = cin.read(path);
    EXPECT_EQ(back->orientation(), FrameBuffer::TOPLEFT);
    // Black and white are the ends of the range, so they survive 8 to 10 to 16 bits exactly, with
    // no rounding to allow for.
    EXPECT_EQ(back->scanline<uint16_t>(0)[0], 65535);
    EXPECT_EQ(back->scanline<uint16_t>(1)[0], 0);

    std::string info;
    ASSERT_EQ(ZolTest::run("oiiotool --info -v " + path, &info), 0);
    EXPECT_NE(info.find("4 x    2, 3 channel"), std::string::npos) << info;
    std::string values;
    ASSERT_EQ(ZolTest::run("oiiotool --dumpdata " + path, &values), 0);
    // Different rows let the outside reader confirm which one is on top; a flipped file would swap
    // these two lines.
    EXPECT_NE(values.find("Pixel (0, 0): 65535 65535 65535"), std::string::npos) << values;
    EXPECT_NE(values.find("Pixel (0, 1): 0 0 0"), std::string::npos) << values;
}

TEST(CineonPlugin, AFailedWriteLeavesNoFile)
{
    Cineon cin;
    // At four bytes a pixel the file needs 512 * 512 * 4 = 1048576 bytes of data, far over the
    // limit of 100000, so the write fails partway.
    FrameBuffer big(512, 512, 4, FrameBuffer::FLOAT);
    const std::string path = cin.dir.file("full.cin");
    std::string message;
    {
        ZolTest::FileSizeLimit limit(100000);
        // Without a working limit the write would succeed and the checks below would mean nothing.
        ASSERT_TRUE(limit.active());
        message = messageOf<ZolExc::Exception>([&] { cin.io->writeImage(big, path, FrameBufferIO::WriteRequest()); });
    }
    // Only the start is compared, leaving the reason after the colon open.
    EXPECT_EQ(message.rfind("ZolImg::IffExc: cannot write " + path + ": ", 0), 0u) << message;
    struct stat st;
    // A failing stat shows that the partly written file was removed.
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}
