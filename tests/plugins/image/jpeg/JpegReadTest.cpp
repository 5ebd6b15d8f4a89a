// Reading JPEG files: pixels equal to djpeg's through both I/O methods, the
// planar path equal to TurboJPEG's planes, and the markers and coding
// parameters as attributes.
#include "JpegHarness.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/RowsTopFirst.h>

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>

#include <ZolFB/ColorSpace.h>
#include <ZolFB/StreamingFrameBufferIO.h>

#include <gtest/gtest.h>
#include <turbojpeg.h>

using ZolFB::FrameBuffer;
using ZolTest::attributeText;

TEST(JpegPlugin, RegistersBothExtensions)
{
    JpegHarness h;
    EXPECT_EQ(h.io->identifier(), "IOjpeg");
    EXPECT_EQ(h.io->sortKey(), "m2");
    EXPECT_EQ(h.io->about(), "JPEG (IJG 62)");
    ASSERT_EQ(h.io->fileTypes().size(), 2u);
    EXPECT_EQ(h.io->fileTypes()[0].extension, "jpeg");
    EXPECT_EQ(h.io->fileTypes()[1].extension, "jpg");
    // The size was asserted above, so the indexed checks and this loop see exactly two entries,
    // which must agree in all but their extension.
    for (const auto& type : h.io->fileTypes())
    {
        EXPECT_EQ(type.description, "JPEG Image");
        EXPECT_EQ(type.capabilities, 66060u);
        EXPECT_TRUE(type.codecs.empty());
    }
}

TEST(JpegPlugin, OptionsComeFromTheVariable)
{
    {
        // The inner scope destroys this harness before the next one loads the plug-in with another
        // argument string.
        JpegHarness h("--rgba 0 --ioMethod 2 --ioSize 4096");
        EXPECT_EQ(h.io->getIntAttribute("ioMethod"), 2);
        EXPECT_EQ(h.io->getIntAttribute("ioSize"), 4096);
        // The method is passed again because read() sets "ioMethod" on every call, and its default
        // of 0 would replace the 2 taken from the variable. At 32x32 with 2x2 sampling the picture
        // is exactly two 16-pixel blocks each way, so it can stay planar.
        const auto fb = h.read(h.convert("planar.jpg", "-size 32x32 xc:orange -sampling-factor 2x2"), 2);
        EXPECT_EQ(fb->numPlanes(), 3);
    }
    // Capturing has to start before the harness is constructed, since the messages are printed
    // while the plug-in takes in its arguments.
    ZolTest::CapturedOutput out;
    JpegHarness bad("--rgba nonsense");
    EXPECT_NE(out.text().find("ERROR: IOJPEG_ARGS: "), std::string::npos);
    EXPECT_NE(out.text().find("ERROR: IOJPEG_ARGS = \"--rgba nonsense\""), std::string::npos);
    // Arguments that cannot be parsed still leave a usable plug-in with the default method.
    EXPECT_EQ(bad.io->getIntAttribute("ioMethod"), 0);
}

// Each kind of file through stdio and the host's file stream: djpeg's pixels
// (with alpha 255 on the RGBA path), bottom row first.
TEST(JpegRead, PixelsEqualDjpegThroughBothMethods)
{
    struct Case
    {
        const char* name;
        const char* settings;
        // Channels expected in the frame buffer. This differs from djpeg's count when the plug-in
        // adds alpha: a baseline colour file gives 4 here and 3 from djpeg.
        int channels;
    };
    // The two coding modes take different paths: the baseline colour files are expected as RGBA,
    // the progressive one as plain RGB, and grey keeps its one channel. The 37x19 case ends in
    // partial blocks on both axes.
    const Case cases[] = {
        {"baseline-420", "-sampling-factor 2x2 -quality 85", 4},
        {"baseline-444", "-sampling-factor 1x1 -quality 92", 4},
        {"progressive", "-sampling-factor 2x2 -interlace JPEG", 3},
        {"grey", "-colorspace Gray", 1},
        {"odd-size", "-resize 37x19! -sampling-factor 2x2", 4},
    };
    JpegHarness h;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = h.convert(std::string(c.name) + ".jpg", std::string(testPicture) + " " + c.settings);
        int channels = 0;
        const std::vector<uint8_t> expected = djpegPixels(path, channels);
        // The file is decoded by djpeg once and that result serves all three methods, so a
        // difference between methods shows up as a mismatch with the same reference.
        for (int method : {0, 1, 3})
        {
            SCOPED_TRACE(method);
            const auto fb = h.read(path, method);
            ASSERT_EQ(fb->numChannels(), c.channels);
            EXPECT_EQ(fb->dataType(), FrameBuffer::UCHAR);
            EXPECT_EQ(fb->orientation(), FrameBuffer::NATURAL);
            // Passing djpeg's channel count keeps only the first three samples of an RGBA pixel,
            // so alpha does not disturb the comparison; it is checked separately below.
            EXPECT_EQ(ZolTest::rowsTopFirst(*fb, size_t(channels)), expected);
            if (c.channels == 4)
            {
                bool opaque = true;
                for (int y = 0; y < fb->height(); ++y)
                    for (int x = 0; x < fb->width(); ++x) opaque = opaque && fb->scanline<uint8_t>(y)[x * 4 + 3] == 255;
                EXPECT_TRUE(opaque);
            }
        }
        // getImageInfo has to announce the same layout that the read delivers, including the added
        // alpha channel.
        ZolFB::FBInfo info;
        h.io->getImageInfo(path, info);
        EXPECT_EQ(info.numChannels, c.channels);
        EXPECT_EQ(info.dataType, FrameBuffer::UCHAR);
    }
}

// With "rgba" 0 a 4:2:0 file reads as TurboJPEG's planes when its blocks allow.
TEST(JpegRead, PlanarYUVEqualsTurboJPEGPlanes)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool planar;
    };
    // A 4:2:0 file is coded in units of 16x16 pixels. Widths of 64 fill four units and stay planar
    // even with 38 rows, which end inside a unit. A width of 40 is two and a half units, and that
    // file is expected as one packed RGB plane instead.
    const Case cases[] = {{"sixteens", 64, 48, true}, {"odd-height", 64, 38, true}, {"odd-width", 40, 32, false}};
    JpegHarness h("--rgba 0");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path =
            h.convert(std::string(c.name) + ".jpg", std::string(testPicture) + " -resize " + std::to_string(c.width) +
                                                        "x" + std::to_string(c.height) + "! -sampling-factor 2x2");
        const auto fb = h.read(path);
        if (!c.planar)
        {
            EXPECT_EQ(fb->numPlanes(), 1);
            EXPECT_EQ(fb->numChannels(), 3);
            continue;
        }
        ASSERT_EQ(fb->numPlanes(), 3);
        const std::vector<uint8_t> jpeg = ZolTest::readFileBytes(path);
        tjhandle turbo = tjInitDecompress();
        // TurboJPEG rounds halved chroma sizes up, hence the + 1. For 64x38 the planes are 64x38,
        // 32x19 and 32x19.
        const int planeWidth[3] = {c.width, (c.width + 1) / 2, (c.width + 1) / 2};
        const int planeHeight[3] = {c.height, (c.height + 1) / 2, (c.height + 1) / 2};
        std::vector<uint8_t> planes[3];
        unsigned char* pointers[3];
        for (int p = 0; p < 3; ++p)
        {
            planes[p].resize(size_t(planeWidth[p] * planeHeight[p]));
            pointers[p] = planes[p].data();
        }
        // Null strides tell TurboJPEG that the rows of each plane follow one another without
        // padding, which is why row y is later found at y * planeWidth[p].
        ASSERT_EQ(tjDecompressToYUVPlanes(turbo, jpeg.data(), jpeg.size(), pointers, c.width, nullptr, c.height, 0), 0);
        tjDestroy(turbo);

        // The planes form a chain that starts with the buffer itself: `fb` is Y, and nextPlane()
        // leads to U and then V.
        const FrameBuffer* plane = fb.get();
        const char* names[3] = {"Y", "U", "V"};
        for (int p = 0; p < 3; ++p, plane = plane->nextPlane())
        {
            SCOPED_TRACE(names[p]);
            EXPECT_EQ(plane->channelName(0), names[p]);
            EXPECT_EQ(plane->orientation(), FrameBuffer::TOPLEFT);
            ASSERT_EQ(plane->width(), planeWidth[p]);
            ASSERT_EQ(plane->height(), c.height / (p ? 2 : 1));
            // The allocation may be taller than the visible plane, so only the visible height is
            // compared exactly.
            EXPECT_GE(plane->allocatedHeight(), plane->height());
            // Rows are compared one at a time over their visible width, because the frame buffer's
            // scanlines need not be packed as tightly as the reference planes.
            for (int y = 0; y < plane->height(); ++y)
                ASSERT_EQ(std::vector<uint8_t>(plane->scanline<uint8_t>(y), plane->scanline<uint8_t>(y) + plane->width()),
                          std::vector<uint8_t>(planes[p].begin() + y * planeWidth[p],
                                               planes[p].begin() + (y + 1) * planeWidth[p]))
                    << "row " << y;
        }
        // Reading again into the same three planes reshapes them.
        h.io->readImage(*fb, path, {});
        EXPECT_EQ(fb->numPlanes(), 3);
    }
}

TEST(JpegRead, CodingParametersBecomeAttributes)
{
    JpegHarness h;
    struct Case
    {
        const char* name;
        const char* settings;
        // Attribute names with their expected text. The value ZolTest::noAttribute demands that
        // the attribute is missing.
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    // Equal densities give one number and no aspect attributes, while 72x144 gives 72 / 144 = 0.5.
    // Sampling is written once when both directions agree, as with 2x2, and separately for
    // horizontal and vertical when they differ, as with 2x1.
    const Case cases[] = {
        {"dpi", "-units PixelsPerInch -density 72 -sampling-factor 2x2",
         {{"JPEG/Density", "72 dpi"}, {"JPEG/PixelAspect", ZolTest::noAttribute}, {"JPEG/Sampling", "2:1:1"},
          {"JPEG/ColorSpace", "YCbCr"}, {"JPEG/Encoding", "Huffman"}, {"JPEG/Version", "1.1"},
          {"JPEG/Mode", ZolTest::noAttribute}, {"PixelAspectRatio", ZolTest::noAttribute}}},
        {"aspect", "-units PixelsPerCentimeter -density 72x144",
         {{"JPEG/Density", "72x144 dots/cm"}, {"JPEG/PixelAspect", "0.5"}, {"PixelAspectRatio", "0.5"}}},
        {"progressive", "-interlace JPEG -sampling-factor 2x1", {{"JPEG/Mode", "Progressive"}, {"JPEG/Sampling", "2:1:1 h, 1:1:1 v"}}},
        {"comment", "-set comment 'a few words'", {{"Comment", "a few words"}}},
        {"grey", "-colorspace Gray", {{"JPEG/ColorSpace", "GRAYSCALE"}, {"JPEG/Sampling", "1"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = h.convert(std::string(c.name) + ".jpg", std::string(testPicture) + " " + c.settings);
        const auto fb = h.read(path);
        ZolFB::FBInfo info;
        h.io->getImageInfo(path, info);
        for (const auto& a : c.attributes)
        {
            EXPECT_EQ(attributeText(*fb, a.first), a.second) << a.first;
            // This one is checked on the read buffer only; the others must also be present after
            // getImageInfo.
            if (a.first != "PixelAspectRatio")
            {
                EXPECT_EQ(attributeText(info.proxy, a.first), a.second) << a.first;
            }
        }
    }
}

// The EXIF ColorSpace field set with exiftool, and what it says of the colours.
TEST(JpegRead, ExifColourSpaceNamesTheColours)
{
    struct Case
    {
        const char* value;
        const char* text;
        // Expected colour space attributes of the buffer. ZolTest::noAttribute stands for one that
        // must not be set.
        std::string primaries, transfer, description;
    };
    // Value 1 names both primaries and transfer function. Value 2 marks the primaries as coming
    // from a profile and gives its description, but sets no transfer function. 65535 is only
    // reported as text, in hexadecimal, and says nothing of the colours.
    const Case cases[] = {
        {"1", "1 (sRGB)", ZolFB::ColorSpace::Rec709(), ZolFB::ColorSpace::sRGB(), ZolTest::noAttribute},
        {"2", "2 (Adobe RGB)", ZolFB::ColorSpace::ICCProfile(), ZolTest::noAttribute, "Adobe RGB"},
        {"65535", "0xffff (Uncalibrated)", ZolTest::noAttribute, ZolTest::noAttribute, ZolTest::noAttribute},
    };
    JpegHarness h;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string path = h.convert(std::string("exif") + c.value + ".jpg", testPicture);
        // With -n exiftool takes the raw number instead of a colour space name, and
        // -overwrite_original keeps it from leaving a backup copy in the fixture folder.
        ASSERT_EQ(ZolTest::run(std::string("exiftool -q -overwrite_original -n -ColorSpace=") + c.value +
                               " -Make=Maker -Model=Camera " + path),
                  0);
        const auto fb = h.read(path);
        EXPECT_EQ(attributeText(*fb, "EXIF/ColorSpace"), c.text);
        EXPECT_EQ(attributeText(*fb, "EXIF/Make"), "Maker");
        EXPECT_EQ(attributeText(*fb, "EXIF/Model"), "Camera");
        EXPECT_EQ(attributeText(*fb, ZolFB::ColorSpace::Primaries()), c.primaries);
        EXPECT_EQ(attributeText(*fb, ZolFB::ColorSpace::TransferFunction()), c.transfer);
        EXPECT_EQ(attributeText(*fb, ZolFB::ColorSpace::ICCProfileDescription()), c.description);
    }
}

// A profile larger than one marker holds, embedded by ImageMagick over three APP2 markers.
TEST(JpegRead, ProfileOverSeveralMarkersJoinsWhole)
{
    JpegHarness h;
    std::vector<uint8_t> profile = ZolTest::readFileBytes("/usr/share/color/icc/colord/WideGamutRGB.icc");
    // Zero bytes lengthen a real profile beyond two markers, while its header and tags stay as
    // they were.
    profile.resize(profile.size() + 150000, 0);
    // An ICC profile begins with its own size as four big-endian bytes, which must match the new
    // length. A size of 150000 (0x000249F0) would be stored as 00 02 49 F0.
    for (int i = 0; i < 4; ++i) profile[size_t(i)] = uint8_t(profile.size() >> (24 - 8 * i));
    const std::string profilePath = h.dir.file("big.icc");
    ZolTest::writeFileBytes(profilePath, profile);
    const std::string path = h.convert("profile.jpg", "-size 32x16 xc:red -profile " + profilePath);

    std::string embedded;
    ASSERT_EQ(ZolTest::run("exiftool -b -ICC_Profile " + path, &embedded), 0);
    // One APP2 segment carries at most 65535 - 2 - 14 = 65519 profile bytes, after its length
    // field and the ICC header. More than 131038 bytes therefore need a third marker, so this
    // makes sure the fixture exercises the joining.
    ASSERT_GT(embedded.size(), 2 * 65519u);
    const auto fb = h.read(path);
    const auto& stored = fb->attributeValue<std::vector<unsigned char>>(ZolFB::ColorSpace::ICCProfileData());
    // The reference is what exiftool extracts from the file, not `profile`, so the comparison does
    // not depend on ImageMagick embedding the bytes unchanged.
    EXPECT_EQ(std::string(stored.begin(), stored.end()), embedded);
    EXPECT_EQ(fb->primaryColorSpace(), ZolFB::ColorSpace::ICCProfile());
    EXPECT_EQ(fb->transferFunction(), ZolFB::ColorSpace::ICCProfile());
}
