// The TIFF plug-in as the host sees it: identity, types and codecs, options,
// and the stream procedures that feed libtiff from the host's file stream.
#include "TiffHarness.h"

#include "TiffStream.h"

#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <tiffvers.h>

using namespace ZolFB;

// Pins what the plug-in tells the host: names, sort key, file types and compression table. A
// change to any of these values shows here.
TEST(TiffPlugin, RegistersEveryTypeWithTheCompressionTable)
{
    const TiffHarness tiff;
    EXPECT_EQ(tiff.io->identifier(), "IOtiff");
    EXPECT_EQ(tiff.io->sortKey(), "m1");
    EXPECT_EQ(tiff.io->about(), "TIFF (libtiff " + std::to_string(TIFFLIB_VERSION) + ")");
    struct Case
    {
        const char* extension;
        const char* description;
        unsigned capabilities;
    };
    // The two capability masks differ by one bit, 8, which the "tif" and "tiff" types have and the
    // texture and shadow map types lack.
    const Case cases[] = {{"tif", "TIFF Image", 71212},
                          {"tiff", "TIFF Image", 71212},
                          {"sm", "Entropy (TIFF) Shadow Map", 71204},
                          {"tex", "PRMan (TIFF) Texture Map", 71204},
                          {"tx", "PRMan (TIFF) Texture Map", 71204},
                          {"txt", "PRMan (TIFF) Texture Map", 71204},
                          {"tdl", "3delight (TIFF) Mip-Mapped Texture", 71204},
                          {"shd", "3delight (TIFF) Shadow Map", 71204}};
    // The count catches a type added without a row here; the loop catches one that is missing.
    ASSERT_EQ(tiff.io->fileTypes().size(), 8u);
    for (const Case& c : cases)
    {
        const FrameBufferIO::FileType* type = tiff.io->findType(c.extension, FrameBufferIO::ImageRead);
        ASSERT_NE(type, nullptr) << c.extension;
        EXPECT_EQ(type->description, c.description);
        EXPECT_EQ(type->capabilities, c.capabilities);
        // Stops the test before codecs[2] and back() are used on a table of another size.
        ASSERT_EQ(type->codecs.size(), 24u);
        EXPECT_EQ(type->codecs.front(), FrameBufferIO::StringPair("NONE", "No compression"));
        // The two spaces are part of the description and have to match.
        EXPECT_EQ(type->codecs[2], FrameBufferIO::StringPair("LZW", "Lempel-Ziv  & Welch"));
        EXPECT_EQ(type->codecs.back(), FrameBufferIO::StringPair("JP2000", "Leadtools JPEG2000"));
    }
}

TEST(TiffPlugin, OptionsSetTheFlagsAndIOSettingsOrKeepTheDefaults)
{
    {
        // Every value differs from the defaults checked at the end or is set explicitly, except
        // none for the I/O size and async count, which are compared with what was given.
        const TiffHarness tiff("--addAlpha 1 --planar3channel 0 --ioMethod 1 --ioSize 1024 --ioMaxAsync 2");
        EXPECT_TRUE(tiff.io->getBoolAttribute("addAlphaTo3Channel"));
        EXPECT_FALSE(tiff.io->getBoolAttribute("rgbPlanar"));
        EXPECT_EQ(tiff.io->getIntAttribute("ioMethod"), 1);
        EXPECT_EQ(tiff.io->getIntAttribute("ioSize"), 1024);
        EXPECT_EQ(tiff.io->getIntAttribute("ioMaxAsync"), 2);
        // A flag can be changed after loading too; the arguments only set where it starts.
        tiff.io->setBoolAttribute("rgbPlanar", true);
        EXPECT_TRUE(tiff.io->getBoolAttribute("rgbPlanar"));
    }
    // Has to exist before the harness: the errors are printed while the plug-in loads, and the
    // text is taken straight after.
    ZolTest::CapturedOutput out;
    const TiffHarness tiff("--addAlpha yes");
    const std::string text = out.text();
    EXPECT_NE(text.find("ERROR: IOTIFF_ARGS: "), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: IOTIFF_ARGS = \"--addAlpha yes\""), std::string::npos) << text;
    // "yes" is refused as a value, and the flags and the method are then at their defaults: no
    // added alpha, planar RGB, method 0.
    EXPECT_FALSE(tiff.io->getBoolAttribute("addAlphaTo3Channel"));
    EXPECT_TRUE(tiff.io->getBoolAttribute("rgbPlanar"));
    EXPECT_EQ(tiff.io->getIntAttribute("ioMethod"), 0);
}

// Calls the procedures directly on a handle over ten bytes, without libtiff. The steps share one
// position, so their order matters.
TEST(TiffStream, ReadsWithinTheBytesAndRefusesSeeksBeforeTheFirst)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Tiff::StreamHandle stream{bytes, sizeof bytes};
    unsigned char out[16] = {};
    EXPECT_EQ(Tiff::streamSize(&stream), 10u);
    EXPECT_EQ(Tiff::streamSeek(&stream, 4, SEEK_SET), 4u);
    EXPECT_EQ(Tiff::streamRead(&stream, out, 3), 3);
    EXPECT_EQ(out[0], 5);
    // The position is 7 after the read before, so 16 bytes asked for give the three that are left:
    // 8, 9 and 10. At the end the next read gives 0, not an error.
    EXPECT_EQ(Tiff::streamRead(&stream, out, 16), 3);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(Tiff::streamRead(&stream, out, 16), 0);
    struct Case
    {
        toff_t offset;
        int origin;
        toff_t result;
    };
    // toff_t is unsigned: a negative offset is passed as its wrapped value, and the wrapped -1 is
    // also the failure result.
    const toff_t failed = toff_t(-1);
    // Run in order, from position 7. -1 from the start and -11 from the end (10 - 11) fail; -3
    // from the end gives 7; -8 from there fails; -2 gives 5. 20 lies past the end and is allowed.
    // Origin 7 is none of the three known ones and leaves 20; -20 from there gives 0.
    const Case cases[] = {{toff_t(-1), SEEK_SET, failed},  {toff_t(-11), SEEK_END, failed}, {toff_t(-3), SEEK_END, 7},
                          {toff_t(-8), SEEK_CUR, failed},  {toff_t(-2), SEEK_CUR, 5},       {20, SEEK_SET, 20},
                          {0, 7, 20},                      {toff_t(-20), SEEK_CUR, 0}};
    stream.position = 7;
    for (const Case& c : cases)
    {
        const toff_t before = stream.position;
        EXPECT_EQ(Tiff::streamSeek(&stream, c.offset, c.origin), c.result == failed ? failed : c.result);
        if (c.result == failed)
        {
            // A refused seek must leave the position alone, since the next row may count from it.
            EXPECT_EQ(stream.position, before);
        }
    }
    // Past the end nothing is read.
    stream.position = 20;
    EXPECT_EQ(Tiff::streamRead(&stream, out, 4), 0);
    // The write reports the full count asked for and the close reports success, which is what
    // libtiff takes for no error.
    EXPECT_EQ(Tiff::streamWrite(&stream, out, 4), 4);
    EXPECT_EQ(Tiff::streamClose(&stream), 0);
}
