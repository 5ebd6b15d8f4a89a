// Damaged and hostile TIFF files: the plug-in's refusals, or a partial image
// with black where libtiff could not read; never a crash or a read past the data.
#include "TiffHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/Exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ZolFB;
using namespace TiffTest;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

// A file that cannot be opened gives an empty string here, as nothing checks the stream; callers
// that index the bytes have to look first.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What reading `path` ends in: "complete", "partial", or the exception's message.
std::string outcome(const TiffHarness& tiff, const std::string& path)
{
    // Stays empty until readImage() has returned, so an exception cannot leave a stale "complete"
    // behind.
    std::string result;
    const std::string message = messageOf<Exception>([&] {
        // A fresh buffer for this read: a "PartialImage" found below can then come from this file
        // alone.
        auto fb = std::make_unique<FrameBuffer>();
        tiff.io->readImage(*fb, path, {});
        result = fb->hasAttribute("PartialImage") ? "partial" : "complete";
    });
    // The message is returned as it stands, so tests can compare refusals word for word.
    // Exceptions of other types than ZolFB's are not what messageOf is asked for here.
    return message == ZolTest::noException ? result : message;
}

} // namespace

// Cuts files of several layouts and compressions at 24 places and reads them with three I/O
// settings. An outcome has to be a whole image, a partial one or the refusal to open, and the
// settings have to agree on which.
TEST(TiffHostile, FilesCutAnywhereAreRefusedOrReadInPart)
{
    const TiffHarness tiff;
    const TiffHarness streamed("--ioMethod 1");
    const TiffHarness mapped("--ioMethod 3");
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, 1);
    std::vector<std::string> files;
    for (const Layout& layout : layouts())
        files.push_back(layoutFile(raw, layout, layout.tiled ? "zip" : "none", tiff.dir.file(std::string(layout.tiled ? "t" : "s") + (layout.separate ? "p" : "c") + ".tif")));
    // These two copies take their sources by index, so they depend on the order of layouts():
    // entry 0 becomes a JPEG file in strips of 16 rows, entry 2 an LZW file that keeps its
    // source's layout, since tiffcp changes only what its options name.
    files.push_back(tiffcp(files[0], tiff.dir.file("jpeg.tif"), "-c jpeg -r 16"));
    files.push_back(tiffcp(files[2], tiff.dir.file("lzw-tiles.tif"), "-c lzw"));
    for (const std::string& file : files)
    {
        // With the directory in front, many cuts leave a file that still opens and lacks pixel
        // data. With the directory at the end nearly every cut would end in the same refusal.
        const std::string bytes = fileBytes(directoryFirst(file, file + ".first.tif"));
        // The uncut file has to read whole, otherwise a "partial" further down would say nothing
        // about the cut.
        EXPECT_EQ(outcome(tiff, file), "complete") << file;
        int partial = 0;
        for (int k = 0; k < 24; ++k)
        {
            // Spreads the cuts evenly and shifts them by 0 to 4 bytes so that they do not all fall
            // on round offsets. For 24000 bytes, k = 7 gives 7000 + 2 = 7002. k = 0 gives an empty
            // file.
            const size_t cut = bytes.size() * size_t(k) / 24 + size_t(k % 5);
            const std::string path = tiff.dir.file("cut.tif");
            // The stream is a temporary, closed and flushed at the end of this statement, before
            // the file is read. Opening it truncates the file of the previous round; min() keeps
            // the shift from running past the bytes.
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(std::min(cut, bytes.size())));
            SCOPED_TRACE(file + " cut at " + std::to_string(cut));
            const std::string result = outcome(tiff, path);
            // rfind with position 0 tests for a prefix: the refusal goes on with the path, which
            // is not compared.
            EXPECT_TRUE(result == "partial" || result == "complete" || result.rfind("TIFF: cannot open \"", 0) == 0) << result;
            EXPECT_EQ(outcome(streamed, path), result);
            EXPECT_EQ(outcome(mapped, path), result);
            partial += result == "partial";
        }
        // Without one partial image among the 24 cuts, the loop could pass on refusals alone.
        EXPECT_GT(partial, 0) << file;
    }
}

// Checks the pixels of a partial image, where the test above looks at the outcome only.
TEST(TiffHostile, PartialImagesKeepWhatWasReadAndBlackTheRest)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, 1);
    const std::string whole = layoutFile(raw, layouts()[0], "none", tiff.dir.file("strips.tif"));
    const std::string first = directoryFirst(whole, tiff.dir.file("first.tif"));
    // Both files are needed for their sizes: the data's place is worked out from the difference,
    // less the 8 bytes of a classic TIFF header.
    const std::string bytes = fileBytes(first), data = fileBytes(whole);
    // The strips of 16 rows follow the directory in file order: cut inside the third.
    const size_t dataStart = bytes.size() - (data.size() - 8);
    const std::string path = tiff.dir.file("cut.tif");
    // 100 * 3 * 40 = 12000 bytes are 40 rows of 300. Two strips take 9600 and three take 14400, so
    // the cut lies 2400 bytes from either end of the third strip.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(dataStart + 100 * 3 * 40));
    const auto fb = tiff.read(path);
    EXPECT_EQ(attributeText(*fb, "PartialImage"), "1");
    // Rows 0 to 31 are the two whole strips. Rows from 32 on have to be 0, even those whose bytes
    // are still in the file, because a strip that is cut short counts as unread as a whole.
    int wrong = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += seenSample(*fb, x, y, c) != (y < 32 ? raw.sample(x, y, c) : 0);
    EXPECT_EQ(wrong, 0);
}

// The directory stays readable and only the places of the pixel data are wrong, so the file opens
// and the result is partial, not a refusal.
TEST(TiffHostile, OffsetsPastTheEndGivePartialImages)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, 1);
    // One strip of 70 rows; the copies made from it have five strips of up to 16 rows and 2 x 2
    // tiles, so the patched entries are lists.
    const std::string base = raw2tiff(raw, tiff.dir.file("base.tif"), "-d byte -p rgb -c none -r 70");
    const std::string strip = tiffcp(base, tiff.dir.file("strip.tif"), "-r 16");
    // Tag 273 is StripOffsets and 324, below, TileOffsets. patchEntry() sets the whole list, so no
    // strip or tile is left to read.
    patchEntry(strip, 273, 999999999);
    const std::string tiles = tiffcp(base, tiff.dir.file("tiles.tif"), "-t -w 64 -l 64");
    patchEntry(tiles, 324, 999999999);
    for (const std::string& path : {strip, tiles}) EXPECT_EQ(outcome(tiff, path), "partial") << path;
}

TEST(TiffHostile, ASeparateFileOfTwelveSamplesGivesItsFirstTen)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("bands.raw"), 9, 4, 12, 1);
    const std::string contiguous = raw2tiff(raw, tiff.dir.file("twelve.tif"), "-d byte -p minisblack -c none");
    const std::string path = tiffcp(contiguous, tiff.dir.file("twelve-planes.tif"), "-p separate");
    const auto fb = tiff.read(path);
    // Has to stop the test when it fails: the loop below indexes ten names by plane number.
    ASSERT_EQ(fb->numPlanes(), 10);
    const char* const names[] = {"R", "G", "B", "A", "Z", "X", "Y", "P", "D", "Q"};
    int c = 0, wrong = 0;
    // c counts planes, and with one channel a plane it is also the sample number in the raw source
    // and the channel number seenSample() counts over the planes.
    for (const FrameBuffer* plane = fb.get(); plane; plane = plane->nextPlane(), ++c)
    {
        EXPECT_EQ(plane->channelName(0), names[c]);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x) wrong += seenSample(*fb, x, y, c) != raw.sample(x, y, c);
    }
    EXPECT_EQ(wrong, 0);
    // The description reports the file's own count, 12, though the reader hands out ten planes.
    EXPECT_EQ(tiff.info(path).numChannels, 12);
    // Twelve contiguous samples go through libtiff's RGBA raster: grey of the first.
    const auto grey = tiff.read(contiguous);
    EXPECT_EQ(grey->numChannels(), 4);
    // k stops at 3, so the alpha channel is not compared; red, green and blue must all equal the
    // first sample.
    wrong = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            for (int k = 0; k < 3; ++k) wrong += seenSample(*grey, x, y, k) != raw.sample(x, y, 0);
    EXPECT_EQ(wrong, 0);
}

// Patches single header fields of valid files and compares the whole message. Reading and
// describing word their refusals differently, so both wordings are pinned.
TEST(TiffHostile, HeadersTheReaderRefuses)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 5, 4, 1, 1);
    const std::string path = raw2tiff(raw, tiff.dir.file("huge.tif"), "-d byte -p minisblack -c none");
    // Tags 256 and 257 are the width and the height. 65535 is the greatest value a SHORT entry can
    // hold, while the file has 20 bytes of pixels.
    patchEntry(path, 256, 65535);
    patchEntry(path, 257, 65535);
    EXPECT_EQ(outcome(tiff, path), "TIFF: bad image size 65535 x 65535: " + path);

    const std::string deep = raw2tiff(raw, tiff.dir.file("deep.tif"), "-d byte -p minisblack -c none");
    // Tag 258 is BitsPerSample.
    patchEntry(deep, 258, 12);
    EXPECT_EQ(outcome(tiff, deep), "TIFF: Unsupported bit depth (12) trying to read " + deep);
    EXPECT_EQ(messageOf<Exception>([&] { tiff.info(deep); }), "Sorry, unsupported bit depth.");

    const std::string missing = tiff.dir.file("missing.tif");
    EXPECT_EQ(outcome(tiff, missing), "TIFF: cannot open \"" + missing + "\"");
    // No colon after TIFF here, unlike the reader's message above.
    EXPECT_EQ(messageOf<Exception>([&] { tiff.info(missing); }), "TIFF cannot open \"" + missing + "\"");
    const TiffHarness streamed("--ioMethod 2");
    EXPECT_EQ(outcome(streamed, missing), "TIFF: cannot open \"" + missing + "\"");
}

// Inputs fuzz_fmt_tiff found faults with, kept as they were found (in
// findings/): the first byte chose the plug-in's options, the rest is the
// file. short-scanline-size.bin: a scan line libtiff sizes smaller than the
// image's row.
TEST(TiffHostile, InputsTheFuzzerFoundReadWithoutHarm)
{
    int count = 0;
    // The iterator throws when the folder does not exist; a folder that is empty is caught by the
    // count at the end.
    for (const auto& entry : std::filesystem::directory_iterator(FINDINGS))
    {
        const std::string bytes = fileBytes(entry.path().string());
        // bytes[0] and size() - 1 below need at least one byte.
        ASSERT_FALSE(bytes.empty());
        // Through unsigned char, so that a byte above 127 does not become a negative number.
        const unsigned options = static_cast<unsigned char>(bytes[0]);
        // Bits 0 and 1 give the I/O method, bit 2 the added alpha: a first byte of 6 means
        // "--ioMethod 2 --addAlpha 1". The higher bits are ignored.
        const std::string args =
            "--ioMethod " + std::to_string(options & 3) + " --addAlpha " + std::to_string((options >> 2) & 1);
        const TiffHarness tiff(args.c_str());
        const std::string path = tiff.dir.file("finding.tif");
        std::ofstream(path, std::ios::binary).write(bytes.data() + 1, std::streamsize(bytes.size() - 1));
        SCOPED_TRACE(entry.path().filename().string());
        // The message is dropped: the description may succeed or refuse, but must return or throw
        // ZolFB's exception.
        messageOf<Exception>([&] { tiff.info(path); });
        const std::string result = outcome(tiff, path);
        // A refusal passes as well as an image; what counts is that the read comes to an end in
        // one of the known ways.
        EXPECT_FALSE(result.empty());
        ++count;
    }
    EXPECT_GT(count, 0);
}
