// fmt_nsimage loaded as the host loads it, over the stand-in's image classes:
// registration from the system's type list, descriptions and reads of PNG,
// JPEG and TIFF files of independent tools, the refusals, and after every
// call (also one that throws) no object left alive and no pool left open.
#include <StandInImageFiles.h>

#include <StandIn/ImageControls.h>
#include <StandIn/ObjectCensus.h>

#include <ZolTest/AttributeText.h>
#include <ZolTest/LoadedImagePlugin.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/RowsTopFirst.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace {

using namespace AppKitTest;

class NSImagePlugin : public ::testing::Test
{
  protected:
    // Runs after each test body while `p` still exists, so it counts what the calls left behind,
    // not what unloading the plug-in might clear away.
    void TearDown() override
    {
        EXPECT_EQ(StandIn::liveObjects(), (std::map<std::string, int>()));
        EXPECT_EQ(StandIn::openPools(), 0);
    }

    ZolTest::LoadedImagePlugin p{"fmt_nsimage"};
};

TEST_F(NSImagePlugin, RegistersTheLowerCaseTypesTheSystemLists)
{
    EXPECT_EQ(p.io->about(), "NSImage");
    std::vector<std::string> registered;
    for (const auto& t : p.io->fileTypes())
    {
        registered.push_back(t.extension + "=" + t.description);
        EXPECT_EQ(t.capabilities, 4u);
        EXPECT_TRUE(t.codecs.empty());
    }
    EXPECT_EQ(registered, (std::vector<std::string>{"tiff=", "tif=", "png=", "jpg=", "jpeg="}));

    // The list is shared by the whole process. It has to be replaced before the second plug-in
    // loads, as registration happens then, and is put back at once so that other tests see the
    // default.
    StandIn::setImageFileTypes({"tiff", "TIFF", "'TIFF'", "gif", "Gif", "bmp", "pct", "webp"});
    ZolTest::LoadedImagePlugin other("fmt_nsimage");
    StandIn::setImageFileTypes(StandIn::defaultImageFileTypes());
    registered.clear();
    for (const auto& t : other.io->fileTypes()) registered.push_back(t.extension + "=" + t.description);
    // Spellings with capitals or quotes are dropped, so "tiff" and "gif" appear once each, and the
    // order of the list is kept.
    EXPECT_EQ(registered, (std::vector<std::string>{"tiff=", "gif=Graphics Interchange Format", "bmp=Windows Bitmap",
                                                    "pct=Apple PICT Image", "webp="}));
}

TEST_F(NSImagePlugin, AnRgbaPngReadsBottomRowFirstWithItsColourSpaceInBothSpellings)
{
    const std::string path = p.dir.file("rgba.png");
    // 5 x 3 pixels of 4 samples make 60 bytes, the same layout rowsTopFirst returns.
    const Bytes samples = pattern(5 * 3 * 4);
    writeWithImageMagick(path, "PNG32", 5, 3, "rgba", 8, samples);

    const ZolFB::FBInfo info = p.info(path);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.numChannels, 4);
    EXPECT_EQ(info.dataType, ZolFB::FrameBuffer::UCHAR);
    // The description spells this attribute with a small "c" in "colorSpaceName", the read buffer
    // with a capital one. Both spellings are expected as they stand.
    EXPECT_EQ(ZolTest::attributeText(info.proxy, "NSImage/colorSpaceName"), "NSCalibratedRGBColorSpace");

    const auto fb = p.read(path);
    EXPECT_EQ(fb->numChannels(), 4);
    EXPECT_EQ(fb->dataType(), ZolFB::FrameBuffer::UCHAR);
    EXPECT_EQ(fb->orientation(), ZolFB::FrameBuffer::NATURAL);
    EXPECT_EQ(ZolTest::rowsTopFirst(*fb), samples);
    // The file's last row starts at byte 2 * 5 * 4 = 40 of the samples and must be the buffer's
    // scanline 0.
    EXPECT_EQ(std::memcmp(fb->scanline<uint8_t>(0), samples.data() + 2 * 5 * 4, 5 * 4), 0) << "bottom row first";
    EXPECT_EQ(ZolTest::attributeText(*fb, "NSImage/ColorSpaceName"), "NSCalibratedRGBColorSpace");
}

TEST_F(NSImagePlugin, DepthsGiveTheirDataTypesInBothCalls)
{
    struct Case
    {
        const char* name;
        int channels;
        // Two types, because one-bit files are described as BIT but read as one byte per sample.
        ZolFB::FrameBuffer::DataType described, read;
        const char* colorSpace;
        Bytes samples; // as read, top row first
        // Writes the fixture. It receives `samples`, but the cases whose file bytes are captured
        // from outside ignore that argument.
        std::function<void(const std::string&, const Bytes&)> make;
    };
    // 3 x 2 pixels of 3 floats are 18 values in 72 bytes. They run from -1.0 to 17 * 0.25 - 1 =
    // 3.25, so clamping to the range 0 to 1 would be noticed.
    Bytes floats(3 * 2 * 3 * 4);
    for (size_t i = 0; i < floats.size() / 4; ++i)
    {
        const float value = float(i) * 0.25f - 1.0f;
        std::memcpy(&floats[i * 4], &value, 4);
    }
    // 11 x 2 one-bit samples: bytes of packed bits, and as the reader gives them.
    const Bytes bits = pattern(2 * 2, 3);
    Bytes expanded;
    // Each row takes two bytes, of which the last five bits are padding. Bits count from the high
    // end: x = 9 in row 0 is byte 1, shifted right by 6. A set bit reads as 255.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x) expanded.push_back((bits[size_t(y * 2 + x / 8)] >> (7 - x % 8)) & 1 ? 255 : 0);
    // The same picture for a TIFF in which 0 means white: with every bit turned over it must read
    // exactly like the first one.
    Bytes invertedBits = bits;
    for (uint8_t& b : invertedBits) b = uint8_t(~b);
    using FB = ZolFB::FrameBuffer;
    // The numbers given to writeTiff are width, height, channels, bits per sample, whether samples
    // are floats, and TIFF's photometric value (0 white is zero, 1 black is zero, 2 RGB).
    const Case cases[] = {
        {"rgb16.png", 4, FB::USHORT, FB::USHORT, "NSCalibratedRGBColorSpace", pattern(5 * 3 * 8, 1),
         [](auto& p, auto& s) { writeWithImageMagick(p, "PNG64", 5, 3, "rgba", 16, s); }},
        {"grey16.tif", 1, FB::USHORT, FB::USHORT, "NSCalibratedWhiteColorSpace", pattern(5 * 3 * 2, 2),
         [](auto& p, auto& s) { writeTiff(p, {5, 3, 1, 16, false, 1}, s); }},
        {"float.tif", 3, FB::FLOAT, FB::FLOAT, "NSCalibratedRGBColorSpace", floats,
         [&](auto& p, auto&) { writeTiff(p, {3, 2, 3, 32, true, 2}, floats); }},
        {"black1.tif", 1, FB::BIT, FB::UCHAR, "NSCalibratedWhiteColorSpace", expanded,
         [&](auto& p, auto&) { writeTiff(p, {11, 2, 1, 1, false, 1}, bits); }},
        {"white1.tif", 1, FB::BIT, FB::UCHAR, "NSCalibratedWhiteColorSpace", expanded,
         [&](auto& p, auto&) { writeTiff(p, {11, 2, 1, 1, false, 0}, invertedBits); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = p.dir.file(c.name);
        c.make(path, c.samples);
        const ZolFB::FBInfo info = p.info(path);
        EXPECT_EQ(info.numChannels, c.channels);
        EXPECT_EQ(info.dataType, c.described);
        EXPECT_EQ(ZolTest::attributeText(info.proxy, "NSImage/colorSpaceName"), c.colorSpace);
        const auto fb = p.read(path);
        EXPECT_EQ(fb->numChannels(), c.channels);
        EXPECT_EQ(fb->dataType(), c.read);
        EXPECT_EQ(ZolTest::rowsTopFirst(*fb), c.samples);
    }
}

TEST_F(NSImagePlugin, AGreyJpegNamesTheWhiteColourSpace)
{
    const std::string path = p.dir.file("grey.jpg");
    writeWithImageMagick(path, "JPEG", 6, 4, "gray", 8, pattern(6 * 4));
    // JPEG coding is lossy, so this test looks at the channel count and the colour space name and
    // leaves the samples alone.
    EXPECT_EQ(ZolTest::attributeText(p.info(path).proxy, "NSImage/colorSpaceName"), "NSCalibratedWhiteColorSpace");
    const auto fb = p.read(path);
    EXPECT_EQ(fb->numChannels(), 1);
    EXPECT_EQ(ZolTest::attributeText(*fb, "NSImage/ColorSpaceName"), "NSCalibratedWhiteColorSpace");
}

TEST_F(NSImagePlugin, ExiftoolEntriesBecomeStringAttributesNamedByTheirKeys)
{
    const std::string path = p.dir.file("exif.jpg");
    writeWithImageMagick(path, "JPEG", 9, 5, "rgb", 8, pattern(9 * 5 * 3));
    // The single quotes keep values with blanks together in the shell command.
    setExif(path, "-ExposureTime=1/250 -FNumber=5.6 -ISO=200 '-DateTimeOriginal=2021:03:05 14:02:33' "
                  "-ExifVersion=0231 -FocalLength=35 -SubjectArea='10 20 30'");
    const auto fb = p.read(path);
    // The names are the platform's keys, so exiftool's ISO comes back as ISOSpeedRatings. 1/250
    // becomes 0.004, and of an array only two elements remain: 10 20 30 gives "10.20". The last
    // two entries are not set above; exiftool adds them when it creates the EXIF block.
    const std::pair<const char*, const char*> expected[] = {
        {"ExposureTime", "0.004"},       {"FNumber", "5.6"},
        {"ISOSpeedRatings", "200"},      {"DateTimeOriginal", "2021:03:05 14:02:33"},
        {"ExifVersion", "2.3"},          {"FocalLength", "35"},
        {"SubjectArea", "10.20"},        {"FlashpixVersion", "1.0"},
        {"ComponentsConfiguration", "1.2"},
    };
    for (const auto& e : expected) EXPECT_EQ(ZolTest::attributeText(*fb, e.first), e.second) << e.first;
}

TEST_F(NSImagePlugin, AFileThatDoesNotLoadRaisesAndLeavesTheBufferAsItWas)
{
    const std::string png = p.dir.file("whole.png");
    writeWithImageMagick(png, "PNG32", 6, 6, "rgba", 8, pattern(6 * 6 * 4));
    const Bytes whole = fileBytes(png);
    // Four ways not to load: no image data, a PNG cut in half, an empty file, and a path at which
    // nothing was written.
    const std::string paths[] = {
        p.file("text.png", "not an image"),
        p.file("cut.png", std::string(whole.begin(), whole.begin() + long(whole.size() / 2))),
        p.file("empty.tif", ""),
        p.dir.file("missing.jpg"),
    };
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(ZolTest::messageOf<ZolFB::UnsupportedException>([&] { p.info(path); }), "NSImage: not supported");
        ZolFB::FrameBuffer fb;
        // Gives the buffer a recognisable size, content and attribute first, so the checks after
        // the failed read can tell whether it was touched.
        fb.restructure(2, 2, 0, 1, ZolFB::FrameBuffer::UCHAR);
        std::memset(fb.pixels(), 9, fb.scanlineSize() * 2);
        fb.newAttribute<std::string>("Kept", "yes");
        EXPECT_EQ(ZolTest::messageOf<ZolFB::UnsupportedException>(
                      [&] { p.io->readImage(fb, path, ZolFB::FrameBufferIO::ReadRequest()); }),
                  "NSImage: not supported");
        EXPECT_EQ(fb.width(), 2);
        EXPECT_EQ(fb.numChannels(), 1);
        // The fill covered both scanlines completely, so byte 3 is 9 whether or not rows are
        // padded.
        EXPECT_EQ(fb.pixels()[3], 9);
        EXPECT_EQ(ZolTest::attributeText(fb, "Kept"), "yes");
    }
}

TEST_F(NSImagePlugin, PlanarAndOtherDepthsAreRefusedWithTheirMessages)
{
    const std::string contiguous = p.dir.file("contiguous.tif");
    writeTiff(contiguous, {5, 2, 3, 8, false, 2}, pattern(5 * 2 * 3));
    const std::string planar = p.dir.file("planar.tif");
    // The planar file is derived from the contiguous one, so both hold the same picture and differ
    // in how the samples are stored.
    writePlanarCopy(contiguous, planar);
    // Only reading refuses planar files; a description is still given.
    const ZolFB::FBInfo info = p.info(planar);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, ZolFB::FrameBuffer::UCHAR);
    // Kept outside the call so that it can be examined after the exception. Unlike a file that
    // does not load, this refusal comes when the buffer already has the new size.
    ZolFB::FrameBuffer fb;
    EXPECT_EQ(ZolTest::messageOf<ZolFB::UnsupportedException>(
                  [&] { p.io->readImage(fb, planar, ZolFB::FrameBufferIO::ReadRequest()); }),
              "Planar images are not yet supported, reading " + planar);
    EXPECT_EQ(fb.width(), 5) << "restructured before the refusal";

    const std::string grey4 = p.dir.file("grey4.tif");
    // Four samples of 4 bits fill two bytes, so two rows take 2 * 2 bytes.
    writeTiff(grey4, {4, 2, 1, 4, false, 1}, pattern(2 * 2));
    // Here both calls refuse, but with different texts: the description names the depth, the read
    // names the file.
    EXPECT_EQ(ZolTest::messageOf<ZolFB::Exception>([&] { p.info(grey4); }), "NSImage: Sorry, unsupported bit depth: 4");
    EXPECT_EQ(ZolTest::messageOf<ZolFB::UnsupportedException>([&] { p.read(grey4); }),
              "Sorry, unsupported bit depth, trying to read file " + grey4);
}

TEST_F(NSImagePlugin, AFirstRepresentationThatOnlyDrawsIsDescribedAsItsBitmapReads)
{
    const std::string path = p.dir.file("drawn.jpg");
    writeWithImageMagick(path, "JPEG", 7, 3, "rgb", 8, pattern(7 * 3 * 3));
    setExif(path, "-FNumber=2.8");
    StandIn::setLeadingDrawingRepresentation(true);
    const ZolFB::FBInfo info = p.info(path);
    const auto fb = p.read(path);
    StandIn::setLeadingDrawingRepresentation(false);
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, ZolFB::FrameBuffer::UCHAR);
    EXPECT_EQ(ZolTest::attributeText(info.proxy, "NSImage/colorSpaceName"), "NSCalibratedRGBColorSpace");
    EXPECT_EQ(fb->width(), 7);
    EXPECT_EQ(fb->numChannels(), 3);
    EXPECT_EQ(ZolTest::attributeText(*fb, "FNumber"), ZolTest::noAttribute) << "EXIF comes from a first bitmap only";
    // Reading the same file again shows that the tag was there all along and that the leading
    // drawing representation alone kept it out.
    EXPECT_EQ(ZolTest::attributeText(*p.read(path), "FNumber"), "2.8") << "with the bitmap first again";
}

TEST_F(NSImagePlugin, ReadsOnSeveralThreadsAtOnceEachUseTheirOwnPools)
{
    const std::string path = p.dir.file("shared.png");
    const Bytes samples = pattern(9 * 7 * 4, 6);
    writeWithImageMagick(path, "PNG32", 9, 7, "rgba", 8, samples);
    std::vector<std::thread> threads;
    // The threads only count their matches, and the single check follows after all have been
    // joined. Four threads with five rounds each give 20.
    std::atomic<int> matches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each round makes both calls on the shared plug-in. Autorelease pools belong to a
            // thread, so every call has to open and close its own; the fixture's TearDown then
            // finds any left open.
            for (int i = 0; i < 5; ++i)
                if (ZolTest::rowsTopFirst(*p.read(path)) == samples && p.info(path).numChannels == 4) ++matches;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(matches, 20);
}

TEST_F(NSImagePlugin, WritingIsRefused)
{
    ZolFB::FrameBuffer fb;
    // An ordinary 2x2 RGB buffer, so that the exception comes from writing as such and not from
    // unusual pixels.
    fb.restructure(2, 2, 0, 3, ZolFB::FrameBuffer::UCHAR);
    EXPECT_THROW(p.io->writeImage(fb, p.dir.file("out.tif"), ZolFB::FrameBufferIO::WriteRequest()),
                 ZolFB::UnsupportedException);
}

} // namespace
