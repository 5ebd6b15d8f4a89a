// Reading TIFF files of every layout made by libtiff's tools and
// ImageMagick from one raw source: strips and tiles, contiguous and separate,
// each compression, 1 to 32 bits, signed and float samples, the RGBA path,
// orientations; both I/O methods alike.
#include "TiffHarness.h"

#include <ZolTest/AttributeText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace ZolFB;
using namespace TiffTest;
using ZolTest::attributeText;
using ZolTest::noAttribute;

namespace {

// Samples of `fb` seen differently from file pixel (x, y) of `raw` at the
// place `place` gives, after `value` maps the raw sample.
template <typename Place, typename Value>
int mismatches(const FrameBuffer& fb, const RawImage& raw, Place place, Value value, double tolerance = 0)
{
    // Walks the file's pixels, not the buffer's: `place` turns file coordinates into those seen,
    // so one comparison serves all orientations. The buffer must be at least as large as `raw` and
    // have as many channels, as seenSample() checks no bounds.
    int wrong = 0;
    for (int y = 0; y < raw.height; ++y)
        for (int x = 0; x < raw.width; ++x)
        {
            // Copies, because `place` changes its arguments and x and y still index the raw
            // source.
            int sx = x, sy = y;
            place(sx, sy);
            for (int c = 0; c < raw.samples; ++c)
                if (std::fabs(seenSample(fb, sx, sy, c) - value(raw.sample(x, y, c))) > tolerance) ++wrong;
        }
    return wrong;
}

// For files whose first row is seen at the top and first column at the left.
void samePlace(int&, int&) {}
// A double holds each 32-bit number exactly, so a tolerance of 0 is sound.
double sameValue(uint32_t v) { return v; }

// Every sample of two buffers as they are seen, within `tolerance`.
int differences(const FrameBuffer& a, const FrameBuffer& b, double tolerance)
{
    // Size and channel count come from `a`; `b` must have at least as many of each, or
    // seenSample() would walk off its planes. Comparing as seen lets the two buffers differ in
    // orientation and planes.
    int wrong = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < channelCount(a); ++c)
                if (std::fabs(seenSample(a, x, y, c) - seenSample(b, x, y, c)) > tolerance) ++wrong;
    return wrong;
}

// What tiff2rgba makes of `path`, read back as a plain RGBA strip file.
std::unique_ptr<FrameBuffer> tiff2rgba(const TiffHarness& tiff, const std::string& path)
{
    // The same name on each call: the file of an earlier call is overwritten, but its buffer has
    // been read by then.
    const std::string out = tiff.dir.file("rgba.tif");
    runTool("tiff2rgba -c none " + path + " " + out);
    return tiff.read(out);
}

} // namespace

// Two depths times the layouts times the compressions, each read by two I/O methods and compared
// with the raw source without tolerance. tiffcp and ImageMagick make the files, so writer and
// reader are independent of each other.
TEST(TiffRead, EveryLayoutAndCompressionReadsTheSourceWithBothIOMethods)
{
    const TiffHarness tiff;
    const TiffHarness streamed("--ioMethod 1");
    for (int bytes : {1, 2})
    {
        const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, bytes);
        for (const Layout& layout : layouts())
            for (const std::string& compression : compressions())
            {
                SCOPED_TRACE(std::to_string(bytes * 8) + " bits, " + layout.name + ", " + compression);
                const bool tiled = layout.tiled, separate = layout.separate;
                // One file name for all combinations; both readers are done with it before the
                // next one replaces it.
                const std::string path = layoutFile(raw, layout, compression, tiff.dir.file("x.tif"));
                for (const TiffHarness* reader : {&tiff, &streamed})
                {
                    const auto fb = reader->read(path);
                    EXPECT_EQ(fb->width(), 100);
                    EXPECT_EQ(fb->height(), 70);
                    EXPECT_EQ(fb->dataType(), bytes == 1 ? FrameBuffer::UCHAR : FrameBuffer::USHORT);
                    // Three planes for separate samples and also for contiguous 16-bit ones, which
                    // the reader splits up; contiguous 8-bit RGB stays interleaved in one plane.
                    EXPECT_EQ(fb->numPlanes(), separate || bytes == 2 ? 3 : 1);
                    EXPECT_EQ(channelCount(*fb), 3);
                    // Strips are stored bottom row first in the buffer and tiles top row first.
                    // seenSample() allows for it, so the pixel check below would not notice a
                    // change; this line does.
                    EXPECT_EQ(fb->orientation(), tiled ? FrameBuffer::TOPLEFT : FrameBuffer::NATURAL);
                    EXPECT_EQ(attributeText(*fb, "TIFF/PlanarConfig"),
                              std::string(tiled ? "Tiled " : "") + (separate ? "Separate" : "Contiguous"));
                    EXPECT_EQ(mismatches(*fb, raw, samePlace, sameValue), 0);
                    // Guards against a read that failed in places and still matched.
                    EXPECT_FALSE(fb->hasAttribute("PartialImage"));
                }
            }
    }
}

// The description has to agree with what the reader gives for the same files, without reading
// pixels into a buffer of the test.
TEST(TiffRead, TheDescriptionTellsSizeSamplesTypeAndOrientation)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, 2);
    const std::string base = raw2tiff(raw, tiff.dir.file("base.tif"), "-d short -p rgb -c none");
    FBInfo info = tiff.info(base);
    EXPECT_EQ(info.width, 100);
    EXPECT_EQ(info.height, 70);
    EXPECT_EQ(info.numChannels, 3);
    EXPECT_EQ(info.dataType, FrameBuffer::USHORT);
    EXPECT_EQ(info.orientation, FrameBuffer::NATURAL);
    EXPECT_EQ(info.pixelAspect, 1.0f);
    // The same pixels in tiles: only the orientation is looked at again, as it is what the layout
    // changes.
    info = tiff.info(tiffcp(base, tiff.dir.file("t.tif"), "-t -w 64 -l 64"));
    EXPECT_EQ(info.orientation, FrameBuffer::TOPLEFT);
}

// These files take the path through libtiff's RGBA raster, so libtiff's own tool is the reference
// instead of the raw source: JPEG and the reduction to 16 colours change the samples.
TEST(TiffRead, JpegPaletteAndAddedAlphaAreWhatTiff2rgbaMakes)
{
    const TiffHarness tiff;
    const TiffHarness withAlpha("--addAlpha 1");
    // Makes sure the option was taken; otherwise the last case would fail further down for a
    // reason hard to see.
    EXPECT_TRUE(withAlpha.io->getBoolAttribute("addAlphaTo3Channel"));
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, 1);
    const std::string base = raw2tiff(raw, tiff.dir.file("base.tif"), "-d byte -p rgb -c none");
    const std::string jpeg = tiffcp(base, tiff.dir.file("jpeg.tif"), "-c jpeg -r 16");
    const std::string jpegTiles = tiffcp(base, tiff.dir.file("jpegtiles.tif"), "-c jpeg -t -w 64 -l 64");
    // ImageMagick reads the raw file as 8-bit RGB, which needs the size and depth spelled out, and
    // writes indices with a colour map.
    runTool("convert -size 100x70 -depth 8 rgb:" + raw.path + " -colors 16 -type Palette -compress none " +
            tiff.dir.file("palette.tif"));
    struct Case
    {
        const TiffHarness* reader;
        std::string path;
    };
    // The last case is plain RGB, which the default reader would give as three channels; the added
    // alpha is what sends it down the RGBA path.
    for (const Case& c : {Case{&tiff, jpeg}, Case{&tiff, jpegTiles}, Case{&tiff, tiff.dir.file("palette.tif")},
                          Case{&withAlpha, base}})
    {
        SCOPED_TRACE(c.path);
        const auto fb = c.reader->read(c.path);
        // Read with the plain reader even when the case uses the other one: the reference already
        // has four samples and needs no alpha added.
        const auto expected = tiff2rgba(tiff, c.path);
        EXPECT_EQ(fb->numChannels(), 4);
        EXPECT_EQ(fb->dataType(), FrameBuffer::UCHAR);
        EXPECT_EQ(fb->orientation(), FrameBuffer::NATURAL);
        // The RGBA path sets no planar attribute, as the raster no longer has the file's layout.
        EXPECT_EQ(attributeText(*fb, "TIFF/PlanarConfig"), noAttribute);
        // A difference of 1 is allowed per sample. The alpha is compared too, since the channel
        // count is 4.
        EXPECT_EQ(differences(*fb, *expected, 1), 0);
    }
}

// Signed integers are scaled by the greatest value of their type; unsigned and IEEE samples keep
// their numbers.
TEST(TiffRead, SignedSamplesBecomeFloatAndIEEESamplesStayAsTheyAre)
{
    const TiffHarness tiff;
    struct Case
    {
        const char* type;
        int bytes;
        // Doubles hold both the 32-bit integers and the float values used here exactly.
        std::vector<double> values; // as stored
        std::vector<float> expected;
        FrameBuffer::DataType dataType;
    };
    // 64 of a signed byte gives 64 / 127, about 0.504, and not 0.5; -127 gives exactly -1. For
    // "slong" the divisor is so large that 1073741824 / 2147483647 rounds to 0.5 as a float.
    // 4000000000 does not fit a signed int, so it shows that "long" is read as unsigned.
    const Case cases[] = {
        {"sbyte", 1, {127, -127, 0, 64}, {1.0f, -1.0f, 0.0f, 64 / 127.0f}, FrameBuffer::FLOAT},
        {"sshort", 2, {32767, -32767, 0, 16384}, {1.0f, -1.0f, 0.0f, 16384 / 32767.0f}, FrameBuffer::FLOAT},
        {"slong", 4, {1073741824, -2147483648.0, 0, -1073741824}, {0.5f, -1.0f, 0.0f, -0.5f}, FrameBuffer::FLOAT},
        {"long", 4, {4000000000.0, 1, 0, 65536}, {4e9f, 1, 0, 65536}, FrameBuffer::UINT},
        {"float", 4, {0.25, -3.5, 1e6, 0}, {0.25f, -3.5f, 1e6f, 0}, FrameBuffer::FLOAT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::vector<unsigned char> bytes;
        for (double v : c.values)
        {
            unsigned char b[4];
            // Floats are copied bit for bit, integers taken apart lowest byte first, as the raw
            // file is little-endian.
            if (std::string(c.type) == "float") { const float f = float(v); std::memcpy(b, &f, 4); }
            else { const int64_t i = int64_t(v); for (int k = 0; k < 4; ++k) b[k] = uint8_t(i >> (8 * k)); }
            // Four bytes were made, and the type's size says how many count: -127 is 81 FF FF FF,
            // of which "sbyte" keeps 81 and "sshort" 81 FF.
            bytes.insert(bytes.end(), b, b + c.bytes);
        }
        const RawImage raw = writeRaw(tiff.dir.file("s.raw"), 4, 1, 1, c.bytes, bytes);
        const std::string path = raw2tiff(raw, tiff.dir.file("s.tif"), std::string("-d ") + c.type + " -p minisblack -c none");
        // The tiles of 16 x 16 are larger than the 4 x 1 image, so this also checks that the
        // padding is left out.
        for (const std::string& file : {path, tiffcp(path, tiff.dir.file("st.tif"), "-t -w 16 -l 16")})
        {
            const auto fb = tiff.read(file);
            EXPECT_EQ(fb->dataType(), c.dataType);
            EXPECT_EQ(tiff.info(file).dataType, c.dataType);
            for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(float(seenSample(*fb, x, 0, 0)), c.expected[size_t(x)]) << x;
        }
    }
}

// raw2tiff is not used here; a script writes the half samples into a TIFF.
TEST(TiffRead, HalfSamplesAreHalf)
{
    const TiffHarness tiff;
    const std::string path = tiff.dir.file("half.tif");
    // The arguments after the path are width, height and samples per pixel, then the six values in
    // pixel order.
    runTool(std::string("python3 ") + MAKE_HALF_TIFF + " " + path + " 2 1 3 0.5 -2 65504 0.00100708 1 0");
    const auto fb = tiff.read(path);
    EXPECT_EQ(fb->dataType(), FrameBuffer::HALF);
    EXPECT_EQ(tiff.info(path).dataType, FrameBuffer::HALF);
    // 65504 is the greatest finite half. 0.00100708 is the half 1056 / 1048576 written in decimal,
    // hence the small tolerance.
    const double expected[] = {0.5, -2, 65504, 0.00100708, 1, 0};
    // i = 4 is channel 1 of pixel 1: i / 3 is the column, i % 3 the channel.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(seenSample(*fb, i / 3, 0, i % 3), expected[i], 1e-6) << i;
}

TEST(TiffRead, OneBitSamplesBecomeBlackAndWhiteAsThePhotometricSays)
{
    const TiffHarness tiff;
    // A 20 x 3 bitmap: 1 is black.
    const std::string pbm = tiff.dir.file("bits.pbm");
    {
        std::ofstream out(pbm, std::ios::binary);
        out << "P4\n20 3\n";
        // Three bytes a row: 20 pixels, highest bit first, and 4 bits of padding. Row 0 starts
        // with F0, so pixels 0 to 3 are black and 4 is white. Row 2 ends in 10, of which the first
        // four bits, 0001, are pixels 16 to 19: 18 is white and 19 black.
        const unsigned char rows[] = {0xF0, 0x0F, 0xA0, 0x55, 0xAA, 0x50, 0x01, 0x80, 0x10};
        out.write(reinterpret_cast<const char*>(rows), sizeof rows);
    }
    const std::string converted = tiff.dir.file("bits.tif");
    runTool("convert " + pbm + " -compress none " + converted);
    const auto fb = tiff.read(converted);
    // The description names the type in the file, BIT, while the reader widens to bytes of 0 and
    // 255.
    EXPECT_EQ(tiff.info(converted).dataType, FrameBuffer::BIT);
    EXPECT_EQ(fb->dataType(), FrameBuffer::UCHAR);
    EXPECT_EQ(seenSample(*fb, 0, 0, 0), 0); // the bitmap's first bit is black
    EXPECT_EQ(seenSample(*fb, 4, 0, 0), 255);
    EXPECT_EQ(seenSample(*fb, 18, 2, 0), 255);
    EXPECT_EQ(seenSample(*fb, 19, 2, 0), 0);
    // The same bits read with 0 as white and with 0 as black are each other's inverse.
    const std::string white = tiffcp(converted, tiff.dir.file("white.tif"), "");
    const std::string black = tiffcp(converted, tiff.dir.file("black.tif"), "");
    // Tag 262 is the photometric interpretation: 0 means that 0 is white, 1 that 0 is black.
    // tiffset changes the tag in place and not the pixel bits, which is why each file is a copy of
    // its own.
    runTool("tiffset -s 262 0 " + white);
    runTool("tiffset -s 262 1 " + black);
    const auto fromWhite = tiff.read(white), fromBlack = tiff.read(black);
    int wrong = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const double w = seenSample(*fromWhite, x, y, 0), b = seenSample(*fromBlack, x, y, 0);
            // Requires opposite extremes, so a grey value or two equal ones count as wrong.
            if (!((w == 0 && b == 255) || (w == 255 && b == 0))) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    for (const std::string& path : {converted, white, black})
    {
        // The grey value is compared with the red channel of the RGBA file; its other channels are
        // not looked at.
        const auto expected = tiff2rgba(tiff, path);
        int different = 0;
        const auto grey = tiff.read(path);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 20; ++x) different += seenSample(*grey, x, y, 0) != seenSample(*expected, x, y, 0);
        EXPECT_EQ(different, 0) << path;
    }
}

// Sets orientations 1 to 4 on the same pixels, in strips and in tiles. The buffer's orientation
// and the place of each pixel are checked apart: either could be wrong alone.
TEST(TiffRead, OrientationsPlaceTheRowsAsTheFileSays)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 100, 70, 3, 1);
    const std::string base = raw2tiff(raw, tiff.dir.file("base.tif"), "-d byte -p rgb -c none");
    const std::string tiles = tiffcp(base, tiff.dir.file("tiles.tif"), "-t -w 64 -l 64");
    struct Case
    {
        int orientation;
        FrameBuffer::Orientation strips, tiled;
    };
    // The same orientation can give different buffers for strips and tiles: 2 is BOTTOMRIGHT for
    // strips and TOPRIGHT for tiles. Both are mirrored, and the row order makes up for the rest,
    // so the image seen is the same.
    for (const Case& c : {Case{1, FrameBuffer::NATURAL, FrameBuffer::TOPLEFT}, Case{2, FrameBuffer::BOTTOMRIGHT, FrameBuffer::TOPRIGHT},
                          Case{3, FrameBuffer::BOTTOMRIGHT, FrameBuffer::BOTTOMRIGHT}, Case{4, FrameBuffer::NATURAL, FrameBuffer::NATURAL}})
        for (const std::string& source : {base, tiles})
        {
            const bool tiled = source == tiles;
            SCOPED_TRACE(std::to_string(c.orientation) + (tiled ? " tiles" : " strips"));
            // A new copy each time, because tiffset changes the file in place and the sources are
            // used again.
            const std::string path = tiffcp(source, tiff.dir.file("o.tif"), "");
            // Tag 274 is Orientation.
            runTool("tiffset -s 274 " + std::to_string(c.orientation) + " " + path);
            const auto fb = tiff.read(path);
            EXPECT_EQ(fb->orientation(), tiled ? c.tiled : c.strips);
            EXPECT_EQ(tiff.info(path).orientation, tiled ? c.tiled : c.strips);
            const int o = c.orientation;
            // Where file pixel (x, y) is seen.
            const auto place = [o](int& x, int& y) {
                // For the 100 x 70 image, file pixel (0, 0) is seen at (99, 0) with orientation 2,
                // at (99, 69) with 3 and at (0, 69) with 4.
                if (o == 2 || o == 3) x = 99 - x;
                if (o == 3 || o == 4) y = 69 - y;
            };
            EXPECT_EQ(mismatches(*fb, raw, place, sameValue), 0);
        }
}

// The buffer starts out with another size, type and number of planes, and with the mark of a
// partial read, as if left from an earlier file.
TEST(TiffRead, AReusedBufferLosesItsPlanesAndItsPartialMark)
{
    const TiffHarness tiff;
    const RawImage raw = writeRaw(tiff.dir.file("source.raw"), 5, 4, 1, 1);
    const std::string path = raw2tiff(raw, tiff.dir.file("grey.tif"), "-d byte -p minisblack -c none");
    FrameBuffer fb;
    fb.restructurePlanar(8, 8, {"R", "G", "B"}, FrameBuffer::FLOAT);
    // Set by hand: a whole image read next has to remove it, or the host would take the new image
    // for a partial one.
    fb.newAttribute<double>("PartialImage", 1.0);
    tiff.io->readImage(fb, path, {});
    EXPECT_EQ(fb.numPlanes(), 1);
    EXPECT_EQ(fb.numChannels(), 1);
    EXPECT_FALSE(fb.hasAttribute("PartialImage"));
    // Shows that the rows follow the new 5 x 4 size and not the old 8 x 8 one.
    EXPECT_EQ(mismatches(fb, raw, samePlace, sameValue), 0);
}
