// The stand-in's image classes: files of independent tools decode to the
// samples they were made from, in their own depth and layout, and survive the
// trip through the TIFF representation; a JPEG's EXIF data becomes a dictionary.
#include "StandInImageFiles.h"

#include <AppKit/AppKit.h>
#include <StandIn/ImageControls.h>
#include <StandIn/ObjectCensus.h>

#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

namespace {

using namespace AppKitTest;

// Writes image files with outside tools, loads them through NSImage and compares the shape and raw
// samples of the bitmap with the data the files were made from. Decoded images then go through the
// TIFF representation and are compared again. Further tests cover EXIF entries, input that does
// not decode, and the controls that change the type list and add a drawing representation. The
// constructor opens a pool for the whole test, and after the test it is released before the census
// is checked, so images and strings may not outlive it.
class ImageStandInTest : public ::testing::Test
{
  protected:
    ImageStandInTest() : pool(NSAutoreleasePool::alloc()->init()) {}
    void TearDown() override
    {
        pool->release();
        EXPECT_EQ(StandIn::liveObjects(), (std::map<std::string, int>()));
        EXPECT_EQ(StandIn::openPools(), 0);
    }

    // Hands the loaded image to the fixture's pool, so tests never release it. An image that does
    // not load comes back as nil, which is why autorelease is called only on a real one.
    NSImage* load(const std::string& path)
    {
        NSImage* image = NSImage::alloc()->initWithContentsOfFile(NSString::stringWithUTF8String(path.c_str()));
        if (image) image->autorelease();
        return image;
    }

    ZolTest::TempDir dir;
    NSAutoreleasePool* pool;
};

// The layout a bitmap should have. Bits are counted per sample and not per pixel, so 16-bit RGBA
// is 4 samples of 16.
struct Shape
{
    long samplesPerPixel;
    long bitsPerSample;
    bool planar;
    const char* colorSpace;
};

// The samples of `bitmap` without row padding, planes one after the other.
Bytes unpadded(const NSBitmapImageRep* bitmap)
{
    // A planar bitmap keeps each sample in a plane of its own, with one sample per pixel in a row.
    // Otherwise there is one plane, and a row holds all the samples of its pixels.
    const long planes = bitmap->isPlanar() ? bitmap->samplesPerPixel() : 1;
    const long perRow = bitmap->isPlanar() ? 1 : bitmap->samplesPerPixel();
    // Rounds up to whole bytes: 11 pixels of 1 bit give (11 + 7) / 8 = 2 bytes.
    const size_t rowBytes = size_t((bitmap->pixelsWide() * perRow * bitmap->bitsPerSample() + 7) / 8);
    Bytes samples;
    for (long p = 0; p < planes; ++p)
        for (long y = 0; y < bitmap->pixelsHigh(); ++y)
        {
            // Planes lie one below the other, each pixelsHigh rows tall. With 2 rows, row 1 of
            // plane 2 is row 2 * 2 + 1 = 5 of the memory.
            const uint8_t* row = bitmap->bitmapData() + (p * bitmap->pixelsHigh() + y) * bitmap->bytesPerRow();
            samples.insert(samples.end(), row, row + rowBytes);
        }
    return samples;
}

// Compares everything but the samples, so a wrong layout is reported apart from wrong data.
void expectShape(const NSBitmapImageRep* bitmap, const Shape& shape, int width, int height)
{
    EXPECT_EQ(bitmap->pixelsWide(), width);
    EXPECT_EQ(bitmap->pixelsHigh(), height);
    EXPECT_EQ(bitmap->samplesPerPixel(), shape.samplesPerPixel);
    EXPECT_EQ(bitmap->bitsPerSample(), shape.bitsPerSample);
    EXPECT_EQ(bitmap->isPlanar(), shape.planar);
    EXPECT_STREQ(bitmap->colorSpaceName()->UTF8String(), shape.colorSpace);
    // Rows are padded to a multiple of 16 bytes: 5 RGBA pixels need 20 bytes, so the row must be
    // longer than its data. This is why samples go through unpadded() before they are compared.
    EXPECT_EQ(bitmap->bytesPerRow() % 16, 0);
}

TEST_F(ImageStandInTest, FilesDecodeInTheirOwnLayoutAndSurviveTheTiffRepresentation)
{
    struct Case
    {
        const char* name;
        int width, height;
        Shape shape;
        Bytes samples; // as the bitmap should hold them
        // Writes the file at the given path; the second argument holds the samples to write.
        std::function<void(const std::string&, const Bytes&)> make;
    };
    // Sizes are width times height times bytes per pixel: 5 by 3 with four 16-bit samples is 5 * 3
    // * 8 = 120 bytes.
    const Bytes rgba8 = pattern(5 * 3 * 4), rgba16 = pattern(5 * 3 * 8, 1), grey8 = pattern(7 * 2, 2);
    // The 1-bit data covers 11 pixels a row, which fill 2 bytes, for 2 rows.
    const Bytes bits = pattern(2 * 2, 3), greyAlpha16 = pattern(3 * 2 * 4, 4), rgb8 = pattern(5 * 2 * 3, 5);
    Bytes floats(3 * 2 * 3 * 4);
    for (size_t i = 0; i < floats.size() / 4; ++i)
    {
        // The 18 values run from -0.5 in steps of 1/7 up to about 1.93, so clamping to the range 0
        // to 1 or rescaling would show.
        const float value = float(i) / 7.0f - 0.5f;
        std::memcpy(&floats[i * 4], &value, 4);
    }
    Bytes inverted = bits;
    // Flips whole bytes, including the 5 spare bits at the end of each 11-pixel row, because the
    // comparison covers those bits too.
    for (uint8_t& b : inverted) b = uint8_t(~b);
    // 16-bit min-is-white samples as written, and turned to min-is-black.
    const Bytes white16 = pattern(4 * 2 * 2, 6);
    Bytes black16 = white16;
    for (size_t i = 0; i < black16.size(); i += 2)
    {
        // Samples are stored low byte first. Bytes 34 12 in hex are 0x1234, which becomes 0xffff -
        // 0x1234 = 0xedcb and is stored as cb ed.
        const unsigned value = 0xffffu - (unsigned(white16[i]) | unsigned(white16[i + 1]) << 8);
        black16[i] = uint8_t(value);
        black16[i + 1] = uint8_t(value >> 8);
    }
    Bytes planes;
    // Gathers the first sample of all pixels, then the second, then the third: bytes 0, 3, 6 and
    // so on, then 1, 4, 7. Each plane gets 10 bytes.
    for (int s = 0; s < 3; ++s)
        for (size_t i = size_t(s); i < rgb8.size(); i += 3) planes.push_back(rgb8[i]);
    const char* rgb = "NSCalibratedRGBColorSpace";
    const char* white = "NSCalibratedWhiteColorSpace";

    // A row's samples are what the bitmap should hold, which is not always what the file holds.
    // The 16-bit min-is-white and the planar rows therefore ignore the samples passed to them and
    // write captured data instead.
    const Case cases[] = {
        {"rgba8.png", 5, 3, {4, 8, false, rgb}, rgba8,
         [](auto& p, auto& s) { writeWithImageMagick(p, "PNG32", 5, 3, "rgba", 8, s); }},
        {"rgba16.png", 5, 3, {4, 16, false, rgb}, rgba16,
         [](auto& p, auto& s) { writeWithImageMagick(p, "PNG64", 5, 3, "rgba", 16, s); }},
        {"grey8.tif", 7, 2, {1, 8, false, white}, grey8,
         [](auto& p, auto& s) { writeTiff(p, {7, 2, 1, 8, false, 1}, s); }},
        {"black1.tif", 11, 2, {1, 1, false, white}, bits,
         [](auto& p, auto& s) { writeTiff(p, {11, 2, 1, 1, false, 1}, s); }},
        {"white1.tif", 11, 2, {1, 1, false, white}, inverted,
         [](auto& p, auto& s) { writeTiff(p, {11, 2, 1, 1, false, 0}, s); }},
        {"white16.tif", 4, 2, {1, 16, false, white}, black16,
         [&](auto& p, auto&) { writeTiff(p, {4, 2, 1, 16, false, 0}, white16); }},
        {"greyalpha16.tif", 3, 2, {2, 16, false, white}, greyAlpha16,
         [](auto& p, auto& s) { writeTiff(p, {3, 2, 2, 16, false, 1}, s); }},
        {"float.tif", 3, 2, {3, 32, false, rgb}, floats,
         [](auto& p, auto& s) { writeTiff(p, {3, 2, 3, 32, true, 2}, s); }},
        {"planar.tif", 5, 2, {3, 8, true, rgb}, planes,
         [&](auto& p, auto&) {
             // The planar file is made in two steps: a contiguous one is written beside it, then
             // copied into separate planes.
             writeTiff(p + ".contiguous.tif", {5, 2, 3, 8, false, 2}, rgb8);
             writePlanarCopy(p + ".contiguous.tif", p);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        // The 1-bit min-is-white file is written from the original bits, while its expected
        // samples are the inverted ones; the other rows get their expected samples.
        c.make(path, c.name == std::string("white1.tif") ? bits : c.samples);
        NSImage* image = load(path);
        ASSERT_NE(image, nil);
        // These assertions stop the test before the cast below could treat another kind of
        // representation as a bitmap.
        ASSERT_EQ(image->representations()->count(), 1u);
        NSObject* first = image->representations()->objectAtIndex(0);
        ASSERT_TRUE(first->isKindOfClass<NSBitmapImageRep>());
        const NSBitmapImageRep* decoded = static_cast<NSBitmapImageRep*>(first);
        expectShape(decoded, c.shape, c.width, c.height);
        EXPECT_EQ(unpadded(decoded), c.samples);
        // These files carry no EXIF data, which must read as nil and not as an empty dictionary.
        EXPECT_EQ(decoded->valueForProperty(NSImageEXIFData), nil);

        // The second decoding must keep depth, layout and colour space as well as the samples, so
        // a planar image has to come back planar.
        const NSBitmapImageRep* again = NSBitmapImageRep::imageRepWithData(image->TIFFRepresentation());
        ASSERT_NE(again, nil);
        expectShape(again, c.shape, c.width, c.height);
        EXPECT_EQ(unpadded(again), c.samples);
    }
}

TEST_F(ImageStandInTest, AJpegDecodesWithItsExifEntriesAsNumbersStringsAndArrays)
{
    const std::string path = dir.file("exif.jpg");
    // JPEG compression is lossy, so this test checks the shape of the bitmap and leaves the
    // samples alone.
    writeWithImageMagick(path, "JPEG", 9, 5, "rgb", 8, pattern(9 * 5 * 3));
    setExif(path, "-ExposureTime=1/250 -FNumber=5.6 -ISO=200 '-DateTimeOriginal=2021:03:05 14:02:33' "
                  "-ExifVersion=0231 -SubjectArea='10 20 30'");
    NSImage* image = load(path);
    ASSERT_NE(image, nil);
    const NSBitmapImageRep* bitmap = static_cast<NSBitmapImageRep*>(image->representations()->objectAtIndex(0));
    expectShape(bitmap, {3, 8, false, "NSCalibratedRGBColorSpace"}, 9, 5);
    NSObject* value = bitmap->valueForProperty(NSImageEXIFData);
    ASSERT_NE(value, nil);
    ASSERT_TRUE(value->isKindOfClass<NSDictionary>());
    const NSDictionary* exif = static_cast<NSDictionary*>(value);
    // Looks a key up by its text, with a new string that goes into the fixture's pool.
    const auto entry = [&](const char* key) { return exif->objectForKey(NSString::stringWithUTF8String(key)); };

    ASSERT_TRUE(entry("ExposureTime")->isKindOfClass<NSNumber>());
    // The exposure time was written as the fraction 1/250 and arrives as the number 0.004.
    EXPECT_DOUBLE_EQ(static_cast<NSNumber*>(entry("ExposureTime"))->doubleValue(), 0.004);
    EXPECT_DOUBLE_EQ(static_cast<NSNumber*>(entry("FNumber"))->doubleValue(), 5.6);
    ASSERT_TRUE(entry("DateTimeOriginal")->isKindOfClass<NSString>());
    EXPECT_STREQ(static_cast<NSString*>(entry("DateTimeOriginal"))->UTF8String(), "2021:03:05 14:02:33");
    // These entries are arrays even when they hold one number, as the ISO value does. The version
    // written as 0231 arrives as 2, 3, 1, without its leading zero.
    const std::pair<const char*, std::vector<long long>> arrays[] = {
        {"ISOSpeedRatings", {200}}, {"ExifVersion", {2, 3, 1}}, {"SubjectArea", {10, 20, 30}}};
    for (const auto& a : arrays)
    {
        SCOPED_TRACE(a.first);
        ASSERT_NE(entry(a.first), nil);
        ASSERT_TRUE(entry(a.first)->isKindOfClass<NSArray>());
        const NSArray* array = static_cast<NSArray*>(entry(a.first));
        std::vector<long long> numbers;
        for (NSUInteger i = 0; i < array->count(); ++i)
            numbers.push_back(static_cast<NSNumber*>(array->objectAtIndex(i))->longLongValue());
        EXPECT_EQ(numbers, a.second);
    }
}

TEST_F(ImageStandInTest, WhatDoesNotDecodeGivesNil)
{
    const std::string png = dir.file("whole.png");
    writeWithImageMagick(png, "PNG32", 6, 6, "rgba", 8, pattern(6 * 6 * 4));
    const Bytes whole = fileBytes(png);
    // Several cases begin like a real image and then stop, so recognising the start of a file is
    // not enough to give an image. The cut PNG keeps the first half of a good file.
    const std::pair<const char*, Bytes> cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"empty", Bytes{}},
        {"cut png", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2))},
        {"tiff header only", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}},
        {"jpeg start only", Bytes{0xff, 0xd8, 0xff, 0xe0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // The same bytes are tried twice, from memory here and from a file below, since both ways
        // in must give nil.
        EXPECT_EQ(NSBitmapImageRep::imageRepWithData(NSData::dataWithBytes(c.second.data(), c.second.size())), nil);
        const std::string path = dir.file("bad");
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before load() reads them. Opening it also empties the file left by the case before.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.second.data()),
                                                     std::streamsize(c.second.size()));
        EXPECT_EQ(load(path), nil);
    }
    // Absent input counts as undecodable: nil data and a path without a file both give nil.
    EXPECT_EQ(NSBitmapImageRep::imageRepWithData(nil), nil);
    EXPECT_EQ(load(dir.file("missing.png")), nil);
}

TEST_F(ImageStandInTest, TestsSetTheTypeListAndALeadingDrawingRepresentation)
{
    // Asks for the list anew on each call, so it shows a change made in between.
    const auto typeList = [] {
        std::vector<std::string> types;
        NSArray* list = NSImage::imageUnfilteredFileTypes();
        for (NSUInteger i = 0; i < list->count(); ++i)
            types.push_back(static_cast<NSString*>(list->objectAtIndex(i))->UTF8String());
        return types;
    };
    EXPECT_EQ(typeList(), (std::vector<std::string>{"tiff", "tif", "TIFF", "'TIFF'", "png", "jpg", "jpeg"}));
    StandIn::setImageFileTypes({"gif"});
    EXPECT_EQ(typeList(), std::vector<std::string>{"gif"});
    // The type list is shared by the whole process, so the defaults are put back for tests that
    // run later.
    StandIn::setImageFileTypes(StandIn::defaultImageFileTypes());

    const std::string path = dir.file("drawn.png");
    writeWithImageMagick(path, "PNG24", 4, 3, "rgb", 8, pattern(4 * 3 * 3));
    StandIn::setLeadingDrawingRepresentation(true);
    NSImage* image = load(path);
    // Switched off right after the load and before the assertions, because a failed ASSERT leaves
    // the test at once and would keep the setting on for the next one.
    StandIn::setLeadingDrawingRepresentation(false);
    ASSERT_NE(image, nil);
    // The drawing representation is added in front, so code that takes the first entry does not
    // get the bitmap.
    ASSERT_EQ(image->representations()->count(), 2u);
    NSObject* first = image->representations()->objectAtIndex(0);
    EXPECT_FALSE(first->isKindOfClass<NSBitmapImageRep>());
    EXPECT_EQ(static_cast<NSImageRep*>(first)->pixelsWide(), 4);
    // A drawing has the size of the image but no samples, hence 0 bits.
    EXPECT_EQ(static_cast<NSImageRep*>(first)->bitsPerSample(), 0);
    EXPECT_TRUE(image->representations()->objectAtIndex(1)->isKindOfClass<NSBitmapImageRep>());
    EXPECT_NE(image->TIFFRepresentation(), nil);
}

} // namespace
