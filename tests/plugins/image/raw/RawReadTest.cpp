// Reading DNGs made in the test: planes equal to dcraw_emu's development,
// colour description, shooting values, the derived scale, and bad files.
#include "RawFixtures.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/ScopedEnv.h>

#include <ZolFB/ColorSpace.h>
#include <ZolMath/Vec2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>

using RawTest::Dng;
using RawTest::RawPlugin;
using ZolFB::FrameBuffer;

// Develops each DNG twice, with dcraw_emu and with the plug-in, and requires identical samples.
// The colour description must match the primaries used for that development.
TEST(RawRead, PlanesEqualLibRawsOwnDevelopment)
{
    struct Case
    {
        const char* name;
        Dng::Kind kind;
        const char* primaries; // IORAW_ARGS value
        int outputColor;       // dcraw_emu -o
        const std::string& colorSpace;
        ZolMath::Vec2<float> green;
    };
    // Output colour 1 goes with sRGB and 2 with Adobe RGB. The last case shows that the name is
    // case-sensitive: "adobergb" is not recognised and sRGB is used.
    const Case cases[] = {
        {"bayer.dng", Dng::Bayer, nullptr, 1, ZolFB::ColorSpace::sRGB(), {0.3f, 0.6f}},
        {"linear.dng", Dng::LinearRGB, nullptr, 1, ZolFB::ColorSpace::sRGB(), {0.3f, 0.6f}},
        {"adobe.dng", Dng::Bayer, "--primaries AdobeRGB", 2, ZolFB::ColorSpace::AdobeRGB(), {0.21f, 0.71f}},
        {"lower.dng", Dng::Bayer, "--primaries adobergb", 1, ZolFB::ColorSpace::sRGB(), {0.3f, 0.6f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the plug-in is loaded, since it picks up its options then.
        ZolTest::ScopedEnv args("IORAW_ARGS", c.primaries);
        RawPlugin p;
        Dng dng;
        dng.kind = c.kind;
        const std::string path = p.dng(c.name, dng);
        const auto expected = RawTest::dcrawPlanes(path, c.outputColor);
        // dcrawPlanes returns empty planes on failure, so a missing tool stops the test here and
        // not as a confusing pixel mismatch. Checking one plane is enough, as all three grow
        // together.
        ASSERT_EQ(expected[0].size(), size_t(dng.width * dng.height));

        const auto fb = p.read(path);
        // Fatal because the loop follows nextPlane() three times without a null check.
        ASSERT_EQ(fb->numPlanes(), 3);
        const FrameBuffer* plane = fb.get();
        for (size_t k = 0; k < 3; ++k, plane = plane->nextPlane())
        {
            EXPECT_EQ(plane->dataType(), FrameBuffer::USHORT);
            // Picks one letter by index: k = 1 gives the channel name "G".
            EXPECT_EQ(plane->channelNames(), std::vector<std::string>{std::string(1, "RGB"[k])});
            EXPECT_EQ(RawTest::planeSamples(*plane), expected[k]) << "plane " << k;
        }
        EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
        EXPECT_EQ(fb->primaryColorSpace(), c.colorSpace);
        EXPECT_EQ(fb->transferFunction(), ZolFB::ColorSpace::Linear());
        EXPECT_EQ(fb->attributeValue<ZolMath::Vec2<float>>(ZolFB::ColorSpace::GreenPrimary()), c.green);
        // The same for every case, because sRGB and Adobe RGB share the D65 white point.
        EXPECT_EQ(fb->attributeValue<ZolMath::Vec2<float>>(ZolFB::ColorSpace::WhitePrimary()),
                  ZolMath::Vec2<float>(0.3127f, 0.329f));
    }
}

TEST(RawRead, ShootingValuesAsText)
{
    // LibRaw reads the EXIF date as local time.
    ZolTest::ScopedEnv zone("TZ", "UTC");
    // Makes the C library take up the new TZ value before any date is converted.
    tzset();
    struct Case
    {
        const char* exif;
        const char* shutter;
        const char* aperture;
        const char* focal;
        const char* iso;
        const char* created;
    };
    // The shutter is written as one over the reciprocal even for long exposures, so 2 seconds
    // becomes 1/0.5. Whole numbers lose their decimals (f/11), while fractions keep them (12.5mm).
    const Case cases[] = {
        {"-ExposureTime=1/250 -FNumber=5.6 -FocalLength=35 -ISO=400 '-DateTimeOriginal=2021:03:05 14:02:33'",
         "1/250 secs", "f/5.6", "35mm", "400", "2021-Mar-05 14:02:33 UTC"},
        {"-ExposureTime=2 -FNumber=11 -FocalLength=12.5 -ISO=3200 '-DateTimeOriginal=1999:12:31 23:59:59'",
         "1/0.5 secs", "f/11", "12.5mm", "3200", "1999-Dec-31 23:59:59 UTC"},
    };
    RawPlugin p;
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.exif);
        Dng dng = RawTest::smallLinearDng();
        dng.exif = c.exif;
        // The counter gives every case its own file, shot0.dng and shot1.dng.
        const auto fb = p.read(p.dng("shot" + std::to_string(n++) + ".dng", dng));
        EXPECT_EQ(fb->attributeValue<std::string>("Shutter"), c.shutter);
        EXPECT_EQ(fb->attributeValue<std::string>("Aperture"), c.aperture);
        EXPECT_EQ(fb->attributeValue<std::string>("FocalLength"), c.focal);
        EXPECT_EQ(fb->attributeValue<std::string>("ISO"), c.iso);
        EXPECT_EQ(fb->attributeValue<std::string>("Make"), "TestMake");
        EXPECT_EQ(fb->attributeValue<std::string>("Model"), "TestModel");
        EXPECT_EQ(fb->attributeValue<std::string>("Created"), c.created);
        const std::string balance = fb->attributeValue<std::string>("WhiteBalance");
        // Checks the form and not the numbers: three commas separate four values.
        EXPECT_EQ(std::count(balance.begin(), balance.end(), ','), 3) << balance;
    }
}

TEST(RawRead, ScaleFromTheLargestWhiteBalanceMultiplier)
{
    // A neutral is the reciprocal of its multiplier, so 1 / 2.3 stands for 2.3, the largest of the
    // three and thus the scale. With 3.1 the scale is 1.0, so somewhere between 2.3 and 3.1 the
    // multiplier stops being used. Three equal multipliers of 0.9 also give 1.0, not 0.9.
    const std::pair<std::array<double, 3>, float> cases[] = {
        {{1 / 2.3, 1.0, 1.0}, 2.3f},
        {{1 / 3.1, 1.0, 1.0}, 1.0f},
        {{1 / 0.9, 1 / 0.9, 1 / 0.9}, 1.0f},
    };
    RawPlugin p;
    int n = 0;
    for (const auto& [neutral, scale] : cases)
    {
        SCOPED_TRACE(scale);
        const Dng dng = RawTest::smallLinearDng(neutral);
        const auto fb = p.read(p.dng("wb" + std::to_string(n++) + ".dng", dng));
        // Needs a tolerance because 1 / 2.3 is rounded on its way into the file and back to a
        // multiplier.
        EXPECT_NEAR(fb->attributeValue<float>(ZolFB::ColorSpace::LinearScale()), scale, 1e-4);
    }
}

TEST(RawRead, DescriptionWithoutDecoding)
{
    RawPlugin p;
    Dng dng;
    // Set here so that the expected size does not depend on the defaults of Dng.
    dng.width = 40;
    dng.height = 30;
    const ZolFB::FBInfo info = p.info(p.dng("info.dng", dng));
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, FrameBuffer::USHORT);
    EXPECT_EQ(info.orientation, FrameBuffer::TOPLEFT);
    EXPECT_EQ(info.pixelAspect, 1.0f);
    EXPECT_EQ(info.proxy.attributeValue<std::string>("Make"), "TestMake");
    EXPECT_EQ(info.proxy.primaryColorSpace(), ZolFB::ColorSpace::sRGB());
    // The scale is present after a full read but not in the description, so callers of info()
    // cannot rely on it.
    EXPECT_FALSE(info.proxy.hasAttribute(ZolFB::ColorSpace::LinearScale()));
}

// A file that is not raw at all must be refused by both read and info. For a truncated or
// single-colour DNG either outcome passes: an exception naming the file, or three identical
// planes.
TEST(RawRead, BadFilesRaiseOrGiveEqualPlanes)
{
    RawPlugin p;
    const std::string text = p.file("notes.dng", "this is no camera file\n");
    // Just the start of the message is fixed. The reason after the colon is left open.
    const std::string refusal = "RAW: cannot read \"" + text + "\": ";
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { p.read(text); }).rfind(refusal, 0), 0u);
    EXPECT_EQ(ZolTest::messageOf<ZolFB::IOException>([&] { p.info(text); }).rfind(refusal, 0), 0u);

    Dng whole;
    const std::string cut = p.dng("cut.dng", whole);
    std::vector<uint8_t> bytes = ZolTest::readFileBytes(cut);
    // Keeps the first third of the bytes, so the file begins as a proper DNG and then breaks off.
    bytes.resize(bytes.size() / 3);
    ZolTest::writeFileBytes(cut, bytes);

    Dng mono;
    mono.kind = Dng::OneColour;
    const std::string grey = p.dng("grey.dng", mono);

    for (const std::string& path : {cut, grey})
    {
        SCOPED_TRACE(path);
        try
        {
            const auto fb = p.read(path);
            // Fatal because the second and third planes are reached through nextPlane() without a
            // null check.
            ASSERT_EQ(fb->numPlanes(), 3);
            const auto red = RawTest::planeSamples(*fb);
            EXPECT_EQ(RawTest::planeSamples(*fb->nextPlane()), red);
            EXPECT_EQ(RawTest::planeSamples(*fb->nextPlane()->nextPlane()), red);
        }
        catch (const ZolFB::IOException& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind("RAW: cannot read \"" + path + "\": ", 0), 0u) << e.what();
        }
    }
}
