// Reading PNG files: the layouts libpng delivers after the reader's
// expansions, equal to libpng's simplified API, and the colour, density and
// text chunks as attributes.
#include "PngBytes.h"
#include "PngHarness.h"

#include <ZolTest/FileBytes.h>

#include <ZolTest/RowsTopFirst.h>

#include <ZolTest/AttributeText.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/ColorSpace.h>
#include <ZolMath/Vec2.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

using namespace PngTest;
using ZolFB::FrameBuffer;

namespace {

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes numbers(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (uint32_t v : values) put32(out, v);
    return out;
}

} // namespace

TEST(PngPlugin, RegistersThePngType)
{
    PngHarness h;
    EXPECT_EQ(h.io->identifier(), "IOpng");
    EXPECT_EQ(h.io->sortKey(), "m9");
    EXPECT_EQ(h.io->about(), std::string("PNG (libpng ") + PNG_LIBPNG_VER_STRING + ")");
    ASSERT_EQ(h.io->fileTypes().size(), 1u);
    EXPECT_EQ(h.io->fileTypes()[0].extension, "png");
    EXPECT_EQ(h.io->fileTypes()[0].description, "Portable Network Graphics Image");
    EXPECT_EQ(h.io->fileTypes()[0].capabilities, 1548u);
    EXPECT_TRUE(h.io->fileTypes()[0].codecs.empty());
}

TEST(PngRead, SixteenBitRGBAInMachineOrderTopRowFirst)
{
    PngHarness h;
    PngBytes png(5, 3, 16, 6);
    png.rows = rampRows(5, 3, 4, 16);
    const std::string path = h.dir.file("rgba16.png");
    png.write(path);

    const auto fb = h.read(path);
    ASSERT_EQ(fb->dataType(), FrameBuffer::USHORT);
    ASSERT_EQ(fb->numChannels(), 4);
    EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const Bytes& row = png.rows[size_t(y)];
                const uint16_t expected = uint16_t(row[size_t(x * 8 + c * 2)] << 8 | row[size_t(x * 8 + c * 2 + 1)]);
                EXPECT_EQ(fb->scanline<uint16_t>(y)[x * 4 + c], expected);
            }
    EXPECT_EQ(ZolTest::attributeText(*fb, "PNG/ColorType"), "RGB_ALPHA");
}

// Each layout: what the reader delivers, the same samples as the simplified API.
TEST(PngRead, LayoutsExpandAsLibpngDoes)
{
    struct Case
    {
        const char* name;
        uint8_t depth, colorType;
        int samples; // per pixel in the file
        bool transparency;
        int channels;
        const char* colorTypeName;
    };
    const Case cases[] = {
        {"grey1", 1, 0, 1, false, 3, "GRAY"},
        {"grey2", 2, 0, 1, false, 3, "GRAY"},
        {"grey4", 4, 0, 1, false, 3, "GRAY"},
        {"grey4-trns", 4, 0, 1, true, 4, "GRAY"},
        {"grey8", 8, 0, 1, false, 1, "GRAY"},
        {"grey8-trns", 8, 0, 1, true, 2, "GRAY"},
        {"grey-alpha8", 8, 4, 2, false, 2, "GRAY_ALPHA"},
        {"rgb8", 8, 2, 3, false, 3, "RGB"},
        {"rgb8-trns", 8, 2, 3, true, 4, "RGB"},
        {"palette4", 4, 3, 1, false, 3, "PALETTE"},
        {"palette8-trns", 8, 3, 1, true, 4, "PALETTE"},
    };
    PngHarness h;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngBytes png(7, 5, c.depth, c.colorType);
        png.rows = rampRows(7, 5, c.samples, c.depth);
        if (c.colorType == 3)
        {
            Bytes palette;
            for (int i = 0; i < (1 << c.depth); ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
            png.add("PLTE", palette);
            if (c.transparency) png.add("tRNS", Bytes{0, 128, 255, 7});
        }
        else if (c.transparency)
            png.add("tRNS", c.colorType == 0 ? Bytes{0, 3} : Bytes{0, 7, 0, 29, 0, 58});
        const std::string path = h.dir.file(std::string(c.name) + ".png");
        png.write(path);

        const auto fb = h.read(path);
        ASSERT_EQ(fb->numChannels(), c.channels);
        EXPECT_EQ(fb->dataType(), FrameBuffer::UCHAR);
        EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
        EXPECT_EQ(ZolTest::rowsTopFirst(*fb), simplifiedRead(path, c.channels));
        EXPECT_EQ(ZolTest::attributeText(*fb, "PNG/ColorType"), c.colorTypeName);

        ZolFB::FBInfo info;
        h.io->getImageInfo(path, info);
        EXPECT_EQ(info.width, 7);
        EXPECT_EQ(info.height, 5);
        EXPECT_EQ(info.numChannels, c.channels);
        EXPECT_EQ(info.dataType, FrameBuffer::UCHAR);
        EXPECT_EQ(info.orientation, FrameBuffer::TOPLEFT);
    }
}

// Files of ImageMagick: an interlaced RGB file and an 8-bit palette with a transparent colour.
TEST(PngRead, ConvertFilesEqualTheSimplifiedAPI)
{
    struct Case
    {
        const char* name;
        const char* arguments;
        int channels;
        const char* colorType;
    };
    const Case cases[] = {
        {"interlaced", "-size 37x21 gradient:red-blue -depth 8 -interlace PNG -define png:color-type=2", 3, "RGB"},
        {"palette", "-size 16x8 xc:red -fill blue -draw 'rectangle 0,0 7,7' -fill none -draw 'color 12,4 floodfill' "
                    "-transparent blue PNG8:", 4, "PALETTE"},
    };
    PngHarness h;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = h.dir.file(std::string(c.name) + ".png");
        const std::string arguments = c.arguments;
        const bool prefixed = arguments.back() == ':';
        ASSERT_EQ(ZolTest::run("convert " + arguments + (prefixed ? "" : " ") + path), 0);
        const auto fb = h.read(path);
        ASSERT_EQ(fb->numChannels(), c.channels);
        EXPECT_EQ(ZolTest::rowsTopFirst(*fb), simplifiedRead(path, c.channels));
        EXPECT_EQ(ZolTest::attributeText(*fb, "PNG/ColorType"), c.colorType);
    }
}

TEST(PngRead, ColourChunksBecomeColourAttributes)
{
    PngHarness h;
    PngBytes png(2, 2, 8, 2);
    png.rows = rampRows(2, 2, 3, 8);
    png.add("sRGB", Bytes{1});
    png.add("cHRM", numbers({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}));
    png.add("tEXt", text(std::string("Author") + '\0' + "Someone"));
    png.add("zTXt", [] {
        Bytes payload = text(std::string("Comment") + '\0');
        payload.push_back(0);
        const Bytes packed = deflate(text("packed words"));
        payload.insert(payload.end(), packed.begin(), packed.end());
        return payload;
    }());
    const std::string path = h.dir.file("colour.png");
    png.write(path);

    const auto fb = h.read(path);
    EXPECT_EQ(fb->primaryColorSpace(), ZolFB::ColorSpace::Generic());
    EXPECT_EQ(fb->transferFunction(), ZolFB::ColorSpace::sRGB());
    EXPECT_EQ(ZolTest::attributeText(*fb, "PNG/sRGBIntent"), "RELATIVE");
    const auto vec = [&](const std::string& name) { return fb->attributeValue<ZolMath::Vec2<float>>(name); };
    EXPECT_FLOAT_EQ(vec(ZolFB::ColorSpace::WhitePrimary()).x, 0.3127f);
    EXPECT_FLOAT_EQ(vec(ZolFB::ColorSpace::WhitePrimary()).y, 0.329f);
    EXPECT_FLOAT_EQ(vec(ZolFB::ColorSpace::RedPrimary()).x, 0.64f);
    EXPECT_FLOAT_EQ(vec(ZolFB::ColorSpace::GreenPrimary()).y, 0.6f);
    EXPECT_FLOAT_EQ(vec(ZolFB::ColorSpace::BluePrimary()).x, 0.15f);
    EXPECT_EQ(ZolTest::attributeText(*fb, "Author"), "Someone");
    EXPECT_EQ(ZolTest::attributeText(*fb, "Comment"), "packed words");
}

TEST(PngRead, GammaDensityAndProfile)
{
    PngHarness h;
    const Bytes profile = ZolTest::readFileBytes("/usr/share/color/icc/colord/AdobeRGB1998.icc");
    ASSERT_GT(profile.size(), 100u);
    struct Case
    {
        const char* name;
        uint32_t xDensity, yDensity;
        float aspect;
        bool withProfile;
    };
    const Case cases[] = {{"square", 3780, 3780, 1.0f, false}, {"tall", 3780, 7560, 2.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngBytes png(2, 2, 8, 2);
        png.rows = rampRows(2, 2, 3, 8);
        png.add("gAMA", numbers({45455}));
        Bytes phys = numbers({c.xDensity, c.yDensity});
        phys.push_back(1);
        png.add("pHYs", phys);
        if (c.withProfile)
        {
            Bytes iccp = text(std::string("Adobe") + '\0');
            iccp.push_back(0);
            const Bytes packed = deflate(profile);
            iccp.insert(iccp.end(), packed.begin(), packed.end());
            png.add("iCCP", iccp);
        }
        const std::string path = h.dir.file(std::string(c.name) + ".png");
        png.write(path);

        const auto fb = h.read(path);
        EXPECT_NEAR(fb->attributeValue<float>(ZolFB::ColorSpace::Gamma()), 2.2f, 1e-4f);
        EXPECT_EQ(fb->hasAttribute("PixelAspectRatio"), c.aspect != 1.0f);
        EXPECT_FLOAT_EQ(fb->pixelAspectRatio(), c.aspect);
        ZolFB::FBInfo info;
        h.io->getImageInfo(path, info);
        EXPECT_FLOAT_EQ(info.pixelAspect, c.aspect);
        if (c.withProfile)
        {
            EXPECT_EQ(fb->primaryColorSpace(), ZolFB::ColorSpace::ICCProfile());
            EXPECT_EQ(fb->transferFunction(), ZolFB::ColorSpace::ICCProfile());
            const auto& stored = fb->attributeValue<std::vector<unsigned char>>(ZolFB::ColorSpace::ICCProfileData());
            EXPECT_EQ(Bytes(stored.begin(), stored.end()), profile);
        }
        else
            EXPECT_EQ(fb->primaryColorSpace(), ZolFB::ColorSpace::Rec709());
    }
}
