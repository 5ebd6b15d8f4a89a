// TIFF tags as attributes: resolution and pixel aspect, software,
// compression names, the fields of a directory, EXIF fields and colour
// space, ICC profiles; the description and the reader alike where both give them.
#include "TiffHarness.h"

#include <ZolTest/AttributeText.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace ZolFB;
using namespace TiffTest;
using ZolTest::attributeText;
using ZolTest::noAttribute;

namespace {

// A small RGB strip file, then `commands` run on it ("tiffset ... ", "exiftool ...").
std::string tagged(const TiffHarness& tiff, const std::string& commands = "")
{
    // Both names are fixed, so a second call in the same harness replaces the file of the first.
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 4, 3, 3, 1);
    const std::string path = raw2tiff(raw, tiff.dir.file("tagged.tif"), "-d byte -p rgb -c none");
    // The path is put at the end, so `commands` has to be a single command that takes its file
    // last; in a chain only the last command would get it.
    if (!commands.empty()) runTool(commands + " " + path);
    return path;
}

// -overwrite_original keeps exiftool from leaving a backup copy beside the file.
std::string exiftool(const std::string& assignments)
{
    return "exiftool -q -overwrite_original " + assignments;
}

// Taken from the system: the tests with a profile need this file to be installed.
const char* const sRGBProfile = "/usr/share/color/icc/colord/sRGB.icc";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

// The aspect is YResolution / XResolution: 144 / 72 = 2. Reader and description are checked apart,
// since they treat missing resolutions and the software tag differently.
TEST(TiffTags, ResolutionsGiveThePixelAspectAndTheirAttributes)
{
    const TiffHarness tiff;
    struct Case
    {
        std::string commands;
        const char* aspect; // "PixelAspectRatio" of the reader
        float infoAspect;
        const char* unit;
        const char* x;
    };
    // Without resolutions the reader sets no aspect attribute and the description says 1. A
    // resolution of 0 gives 1 in both. In the last row the software name keeps the reader from
    // setting the aspect, while the description still gives 2.
    const Case cases[] = {
        {"", noAttribute, 1.0f, noAttribute, noAttribute},
        {"tiffset -s 282 72 -s 283 144 -s 296 3", "2", 2.0f, "Centimeter", "72"},
        {"tiffset -s 282 72 -s 283 36 -s 296 2", "0.5", 0.5f, "Inch", "72"},
        {"tiffset -s 282 300 -s 283 300 -s 296 1", "1", 1.0f, "None", "300"},
        {"tiffset -s 282 72 -s 283 144 -s 296 3 patch 296 5", "2", 2.0f, "Unknown (5)", "72"},
        {"tiffset -s 282 0 -s 283 144", "1", 1.0f, noAttribute, "0"},
        // libtiff writes both resolutions when one is set: YResolution 0 is no aspect either.
        {"tiffset -s 282 72", "1", 1.0f, noAttribute, "72"},
        {"tiffset -s 282 72 -s 283 144 -s 305 Vesk-Compositor", noAttribute, 2.0f, noAttribute, "72"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commands);
        // tiffset takes one tag a run.
        std::string commands;
        // Splits the row into one run per tag: "tiffset -s 282 72 -s 283 144" becomes two
        // commands, each ending in the file's path. A value containing "-s" would be split as
        // well.
        for (size_t at = c.commands.find("-s"); at != std::string::npos; at = c.commands.find("-s", at + 2))
        {
            // Takes whichever comes first, the next option or the word "patch"; npos is the
            // greatest value, so a marker that is missing loses the comparison.
            const size_t next = std::min(c.commands.find(" -s", at + 2), c.commands.find(" patch"));
            commands += (commands.empty() ? "" : "; ") + std::string("tiffset ") +
                        c.commands.substr(at, next == std::string::npos ? std::string::npos : next - at) + " " +
                        tiff.dir.file("tagged.tif");
        }
        // Made after the commands were put together but before they run; they name "tagged.tif"
        // themselves, which must stay the name tagged() uses.
        const std::string path = tagged(tiff);
        if (!commands.empty()) runTool(commands);
        // libtiff refuses a unit it does not know: the file is patched byte by byte.
        if (c.commands.find("patch 296 5") != std::string::npos) patchEntry(path, 296, 5);
        const auto fb = tiff.read(path);
        const FBInfo info = tiff.info(path);
        EXPECT_EQ(attributeText(*fb, "PixelAspectRatio"), c.aspect);
        EXPECT_EQ(info.pixelAspect, c.infoAspect);
        // The description keeps its attributes on the proxy buffer, so both sources can go through
        // the same checks.
        for (const FrameBuffer* attributes : {static_cast<const FrameBuffer*>(fb.get()), static_cast<const FrameBuffer*>(&info.proxy)})
        {
            EXPECT_EQ(attributeText(*attributes, "TIFF/ResolutionUnit"), c.unit);
            EXPECT_EQ(attributeText(*attributes, "TIFF/XResolution"), c.x);
        }
    }
    // Reads the file the last row left behind, so the row with the software name has to stay last.
    const auto vesk = tiff.read(tiff.dir.file("tagged.tif"));
    EXPECT_EQ(attributeText(*vesk, "TIFF/Software"), "Vesk-Compositor");
    // The buffer's own aspect is 1 here, although the resolutions would give 2.
    EXPECT_EQ(vesk->pixelAspectRatio(), 1.0f);
}

TEST(TiffTags, CompressionNamesComeFromTheTable)
{
    const TiffHarness tiff;
    const std::string path = tagged(tiff);
    struct Case
    {
        const char* option;
        const char* name;
    };
    // The names are those of the plug-in's table and not tiffcp's: "zip" comes back as
    // ADOBE_DEFLATE.
    for (const Case& c : {Case{"-c none", "NONE"}, Case{"-c lzw", "LZW"}, Case{"-c zip", "ADOBE_DEFLATE"},
                          Case{"-c packbits", "PACKBITS"}, Case{"-c jpeg -r 16", "JPEG"}})
        EXPECT_EQ(attributeText(*tiff.read(tiffcp(path, tiff.dir.file("c.tif"), c.option)), "TIFF/Compression"), c.name);

    // A compression libtiff does not know: no pixels, named by its code.
    runTool("tiffset -s 259 50000 " + path);
    const auto fb = tiff.read(path);
    EXPECT_EQ(attributeText(*fb, "TIFF/Compression"), "Unknown Tag (50000)");
    EXPECT_EQ(attributeText(*fb, "PartialImage"), "1");
    // The text "1" would look the same for an integer; the cast pins the type as double.
    EXPECT_NE(dynamic_cast<const TypedFBAttribute<double>*>(fb->findAttribute("PartialImage")), nullptr);
    int lit = 0;
    // 4 x 3 pixels of three bytes, 36 in all, and each has to be black.
    for (int i = 0; i < 4 * 3 * 3; ++i) lit += fb->pixels()[i] != 0;
    EXPECT_EQ(lit, 0);
}

TEST(TiffTags, EveryOtherFieldOfTheDirectoryBecomesAnAttribute)
{
    const TiffHarness tiff;
    const std::string path = tagged(tiff);
    // A run for each tag: 315 Artist, 270 ImageDescription, 286 XPosition and 274 Orientation. The
    // quotes keep values with spaces together.
    runTool("tiffset -s 315 'Ann Artist' " + path + "; tiffset -s 270 'A test card' " + path + "; tiffset -s 286 1.5 " +
            path + "; tiffset -s 274 1 " + path);
    for (const bool described : {false, true})
    {
        SCOPED_TRACE(described ? "description" : "reader");
        const auto fb = tiff.read(path);
        const FBInfo info = tiff.info(path);
        // Refers to `info` or `fb`, which both live to the end of the round.
        const FrameBuffer& a = described ? static_cast<const FrameBuffer&>(info.proxy) : *fb;
        EXPECT_EQ(attributeText(a, "TIFF/Artist"), "Ann Artist");
        EXPECT_EQ(attributeText(a, "TIFF/ImageDescription"), "A test card");
        EXPECT_EQ(attributeText(a, "TIFF/XPosition"), "1.5");
        EXPECT_EQ(attributeText(a, "TIFF/Orientation"), "1");
        // The image has three rows, and raw2tiff put them in one strip.
        EXPECT_EQ(attributeText(a, "TIFF/RowsPerStrip"), "3");
        // Fields that describe how the pixels are stored do not appear under these names.
        for (const char* own : {"TIFF/ImageWidth", "TIFF/BitsPerSample", "TIFF/Compression-", "TIFF/Photometric",
                                "TIFF/StripOffsets", "TIFF/StripByteCounts", "TIFF/SamplesPerPixel", "TIFF/PlanarConfiguration"})
            EXPECT_EQ(attributeText(a, own), noAttribute) << own;
    }
}

// Crosses the three EXIF colour spaces with and without an ICC profile, and expects the reader and
// the description to agree.
TEST(TiffTags, ExifColorSpaceSetsTheColourUnlessAProfileDoes)
{
    const TiffHarness tiff;
    struct Case
    {
        int space;
        bool profile;
        const char* text;
        std::string primaries, transfer, description;
    };
    // Without a profile, 1 sets primaries and transfer, 2 gives a described profile and no
    // transfer, 65535 generic primaries. With a profile the profile wins for 1 and 2, but 65535
    // still makes the primaries generic and leaves the transfer to the profile.
    const Case cases[] = {
        {1, false, "1 (sRGB)", ColorSpace::Rec709(), ColorSpace::sRGB(), noAttribute},
        {2, false, "2 (Adobe RGB)", ColorSpace::ICCProfile(), "", "Adobe RGB"},
        {65535, false, "65535 (Uncalibrated)", ColorSpace::Generic(), "", noAttribute},
        {1, true, "1 (sRGB)", ColorSpace::ICCProfile(), ColorSpace::ICCProfile(), noAttribute},
        {2, true, "2 (Adobe RGB)", ColorSpace::ICCProfile(), ColorSpace::ICCProfile(), noAttribute},
        {65535, true, "65535 (Uncalibrated)", ColorSpace::Generic(), ColorSpace::ICCProfile(), noAttribute},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.space) + (c.profile ? " with a profile" : ""));
        // The # makes exiftool take the number itself, not a name for it. "<=" reads the tag from
        // a file; the quotes keep the shell from taking it for a redirection.
        const std::string path = tagged(tiff, exiftool("-ExifIFD:ColorSpace#=" + std::to_string(c.space) +
                                                       (c.profile ? std::string(" \"-ICC_Profile<=") + sRGBProfile + "\"" : "")));
        const auto fb = tiff.read(path);
        const FBInfo info = tiff.info(path);
        for (const FrameBuffer* a : {static_cast<const FrameBuffer*>(fb.get()), static_cast<const FrameBuffer*>(&info.proxy)})
        {
            EXPECT_EQ(attributeText(*a, "EXIF/ColorSpace"), c.text);
            EXPECT_EQ(a->primaryColorSpace(), c.primaries);
            EXPECT_EQ(a->transferFunction(), c.transfer);
            EXPECT_EQ(attributeText(*a, ColorSpace::ICCProfileDescription()), c.description);
        }
    }
}

TEST(TiffTags, AnICCProfileComesBackByteForByte)
{
    const TiffHarness tiff;
    // The whole assignment is quoted because of the "<" in it.
    const std::string path = tagged(tiff, exiftool(std::string("\"-ICC_Profile<=") + sRGBProfile + "\""));
    const std::string profile = fileText(sRGBProfile);
    // A missing or empty profile file would read as an empty string; this stops the test before
    // the comparison.
    ASSERT_GT(profile.size(), 100u);
    for (const TiffHarness* reader : {&tiff})
    {
        const auto fb = reader->read(path);
        const auto& bytes = fb->attributeValue<std::vector<unsigned char>>(ColorSpace::ICCProfileData());
        // Compared as strings of bytes, so zeros inside the profile count too.
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), profile);
        EXPECT_EQ(fb->primaryColorSpace(), ColorSpace::ICCProfile());
        EXPECT_EQ(fb->transferFunction(), ColorSpace::ICCProfile());
        const FBInfo info = reader->info(path);
        // The description carries the profile's full data as well, not just its presence.
        EXPECT_EQ(info.proxy.attributeValue<std::vector<unsigned char>>(ColorSpace::ICCProfileData()), bytes);
    }
}

TEST(TiffTags, AFileWithAnExifDirectoryGivesThatDirectorysFields)
{
    const TiffHarness tiff;
    // Artist goes into the image directory first, so that its absence at the end means something.
    const std::string path = tagged(tiff, "tiffset -s 315 Ann");
    // The path is part of the argument, as exiftool() only puts text together and runTool() adds
    // no file name.
    runTool(exiftool("-ExposureTime=1/125 -FNumber=2.8 -OffsetTime=+01:00 -SubSecTime=42 " + path));
    for (const bool described : {false, true})
    {
        SCOPED_TRACE(described ? "description" : "reader");
        const auto fb = tiff.read(path);
        const FBInfo info = tiff.info(path);
        const FrameBuffer& a = described ? static_cast<const FrameBuffer&>(info.proxy) : *fb;
        // 1/125 is stored as a fraction and given as a decimal number.
        EXPECT_EQ(attributeText(a, "EXIF/ExposureTime"), "0.008");
        EXPECT_EQ(attributeText(a, "EXIF/FNumber"), "2.8");
        EXPECT_EQ(attributeText(a, "EXIF/SubSecTime"), "42");
        // Not an EXIF 2.2 field: the TIFF prefix.
        EXPECT_EQ(attributeText(a, "TIFF/OffsetTime"), "+01:00");
        // The image directory's own fields are left behind.
        EXPECT_EQ(attributeText(a, "TIFF/Artist"), noAttribute);
    }
}
