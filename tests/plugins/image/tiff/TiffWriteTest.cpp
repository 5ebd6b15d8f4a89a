// Writing TIFF files: sample format and depth, compression, orientation,
// photometric interpretation, planes; tiffinfo checks the tags, and our
// reader, OpenImageIO and ImageMagick read back what we write.
#include "TiffHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/OiioDump.h>

#include <ZolFB/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using namespace ZolFB;
using namespace TiffTest;
using ZolTest::messageOf;

namespace {

// Standard error is folded into the returned text, so libtiff's warnings show up in the failure
// output too. The exit status is dropped: a run that fails is noticed because the text the caller
// looks for is missing. The path goes to the shell unquoted, so it must not contain blanks.
std::string tiffinfo(const std::string& path)
{
    std::string text;
    ZolTest::run("tiffinfo " + path + " 2>&1", &text);
    return text;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A 7 x 5 buffer of `channels` whose samples differ, scaled to the type's range.
std::unique_ptr<FrameBuffer> ramp(int channels, FrameBuffer::DataType type,
                                  FrameBuffer::Orientation orientation = FrameBuffer::NATURAL)
{
    auto fb = std::make_unique<FrameBuffer>(7, 5, channels, type, nullptr, nullptr, orientation);
    // The loop below treats the pixels as one run of interleaved samples, so it relies on the rows
    // following each other without padding.
    const int count = 7 * 5 * channels;
    for (int i = 0; i < count; ++i)
    {
        // 37 and 101 share no factor, so the values repeat only after 101 samples: i = 1 gives
        // 0.37 and i = 3 gives 111 % 101 = 10, or 0.10. They run from 0 to 1 inclusive, so both
        // ends of a type's range are reached. Neighbours differ strongly, which makes a swapped
        // channel or a shifted row show up.
        const double v = double((i * 37) % 101) / 100.0;
        unsigned char* p = fb->pixels() + size_t(i) * fb->bytesPerChannel();
        switch (type)
        {
        // Rounding to the nearest step instead of truncating turns 0.37 into 94 here (94.35) and
        // into 24248 for USHORT (24247.95).
        case FrameBuffer::UCHAR: *p = uint8_t(std::lround(v * 255)); break;
        case FrameBuffer::USHORT: { const uint16_t s = uint16_t(std::lround(v * 65535)); std::memcpy(p, &s, 2); break; }
        case FrameBuffer::HALF: { const Imath::half h{float(v)}; std::memcpy(p, &h, 2); break; }
        case FrameBuffer::FLOAT: { const float f = float(v); std::memcpy(p, &f, 4); break; }
        default: break;
        }
    }
    return fb;
}

// The largest difference between the seen samples of two buffers, each divided by its range.
double largestDifference(const FrameBuffer& a, double rangeA, const FrameBuffer& b, double rangeB)
{
    // The bounds come from the first buffer alone, so the second must be at least as large with as
    // many channels. Dividing each side by its own range lets buffers of different types be
    // compared.
    double most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < channelCount(a); ++c)
                most = std::max(most, std::fabs(seenSample(a, x, y, c) / rangeA - seenSample(b, x, y, c) / rangeB));
    return most;
}

// Half and float count as range 1 because ramp() fills them with values from 0 to 1.
double range(FrameBuffer::DataType type)
{
    return type == FrameBuffer::UCHAR ? 255 : type == FrameBuffer::USHORT ? 65535 : 1;
}

// Every sample as it is seen, rows from the top.
std::vector<double> bufferSamples(const FrameBuffer& fb)
{
    // Channels vary fastest, then columns, then rows, so sample i belongs to channel i % channels.
    // Comparisons with other programs' interleaved output depend on this order.
    std::vector<double> values;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x)
            for (int c = 0; c < channelCount(fb); ++c) values.push_back(seenSample(fb, x, y, c));
    return values;
}

} // namespace

TEST(TiffWrite, HalfBecomesFloatAndAnEmptyCodecIsDeflateSilently)
{
    const TiffHarness tiff;
    const auto fb = ramp(3, FrameBuffer::HALF);
    // The capture has to start before the write, or a warning about the codec would go unseen.
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const std::string path = tiff.write(*fb);
    EXPECT_EQ(errors.text(), "");
    const std::string info = tiffinfo(path);
    EXPECT_TRUE(has(info, "Bits/Sample: 32")) << info;
    EXPECT_TRUE(has(info, "Sample Format: IEEE floating point")) << info;
    EXPECT_TRUE(has(info, "Compression Scheme: Deflate")) << info;
    const auto back = tiff.read(path);
    EXPECT_EQ(back->dataType(), FrameBuffer::FLOAT);
    // Every half is exactly representable as a float, so widening the samples loses nothing and
    // the bound can be this tight.
    EXPECT_LT(largestDifference(*back, 1, *fb, 1), 1e-6);
}

TEST(TiffWrite, AnUnknownCodecWarnsAndWritesDeflate)
{
    const TiffHarness tiff;
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const std::string path = tiff.write(*ramp(3, FrameBuffer::UCHAR), "WAVELET");
    EXPECT_EQ(errors.text(), "WARNING: IOtiff: unknown compression type WAVELET, using DEFLATE instead\n");
    EXPECT_TRUE(has(tiffinfo(path), "Compression Scheme: Deflate"));
}

TEST(TiffWrite, EachCodecOfTheTableThatLibtiffEncodes)
{
    const TiffHarness tiff;
    struct Case
    {
        const char* codec;
        const char* scheme;
        // The largest difference allowed, as a share of the full range. Lossless codecs must give
        // 0. JPEG may be off by 0.2, or 51 steps of 255, because the ramp's abrupt jumps compress
        // badly.
        double tolerance;
    };
    for (const Case& c : {Case{"NONE", "None", 0}, Case{"DEFLATE", "Deflate", 0}, Case{"LZW", "LZW", 0},
                          Case{"PACKBITS", "PackBits", 0}, Case{"ADOBE_DEFLATE", "AdobeDeflate", 0},
                          Case{"JPEG", "JPEG", 0.2}})
    {
        SCOPED_TRACE(c.codec);
        const auto fb = ramp(3, FrameBuffer::UCHAR);
        const std::string path = tiff.write(*fb, c.codec);
        // The newline closes the name, so a longer scheme name that merely begins the same way
        // does not pass.
        EXPECT_TRUE(has(tiffinfo(path), std::string("Compression Scheme: ") + c.scheme + "\n"));
        EXPECT_LE(largestDifference(*tiff.read(path), 255, *fb, 255), c.tolerance);
    }
}

TEST(TiffWrite, OrientationTagsKeepTheBuffersRowsWhereTheyAreSeen)
{
    const TiffHarness tiff;
    struct Case
    {
        FrameBuffer::Orientation orientation;
        // The text tiffinfo prints for the tag. NATURAL is paired with "row 0 top" and TOPLEFT
        // with "row 0 bottom", so the tag cannot be read off the orientation's name; what must
        // hold is that the picture looks the same.
        const char* tag;
    };
    for (const Case& c : {Case{FrameBuffer::NATURAL, "row 0 top, col 0 lhs"}, Case{FrameBuffer::TOPLEFT, "row 0 bottom, col 0 lhs"},
                          Case{FrameBuffer::TOPRIGHT, "row 0 bottom, col 0 rhs"}, Case{FrameBuffer::BOTTOMRIGHT, "row 0 top, col 0 rhs"}})
    {
        SCOPED_TRACE(c.tag);
        const auto fb = ramp(3, FrameBuffer::UCHAR, c.orientation);
        const std::string path = tiff.write(*fb, "LZW");
        EXPECT_TRUE(has(tiffinfo(path), std::string("Orientation: ") + c.tag));
        EXPECT_EQ(largestDifference(*tiff.read(path), 255, *fb, 255), 0);
        std::string seen;
        // ImageMagick applies the orientation tag on its own here, so an error that our writer and
        // reader share, and that would cancel out in the comparison above, still shows.
        ZolTest::run("convert " + path + " -auto-orient -depth 8 rgb:-", &seen);
        int wrong = 0;
        // The output must be 7 * 5 * 3 = 105 bytes. With any other size the first condition is
        // true and the string is not indexed, so each sample counts as wrong. Otherwise column 2,
        // row 1, channel 1 is byte (7 + 2) * 3 + 1 = 28. The cast is needed because char may be
        // signed.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                for (int k = 0; k < 3; ++k)
                    wrong += seen.size() != 105 || uint8_t(seen[size_t((y * 7 + x) * 3 + k)]) != seenSample(*fb, x, y, k);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TiffWrite, BuffersOfEveryKindComeBackEqual)
{
    const TiffHarness tiff;
    struct Case
    {
        int channels;
        FrameBuffer::DataType type;
        const char* photometric;
        const char* codec;
    };
    const Case cases[] = {
        {3, FrameBuffer::UCHAR, "RGB color", "NONE"},       {3, FrameBuffer::USHORT, "RGB color", "LZW"},
        {4, FrameBuffer::FLOAT, "RGB color", "DEFLATE"},     {4, FrameBuffer::UCHAR, "RGB color", "PACKBITS"},
        {1, FrameBuffer::UCHAR, "min-is-black", "LZW"},      {2, FrameBuffer::USHORT, "min-is-black", "DEFLATE"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels of type " + std::to_string(c.type));
        const auto fb = ramp(c.channels, c.type);
        const std::string path = tiff.write(*fb, c.codec);
        const std::string info = tiffinfo(path);
        EXPECT_TRUE(has(info, std::string("Photometric Interpretation: ") + c.photometric)) << info;
        // Comparing for equality checks both directions: two and four channels must declare
        // associated alpha, and one and three must not.
        EXPECT_EQ(has(info, "Extra Samples: 1<assoc-alpha>"), c.channels == 2 || c.channels == 4) << info;
        const auto back = tiff.read(path);
        EXPECT_EQ(channelCount(*back), c.channels);
        EXPECT_EQ(largestDifference(*back, range(back->dataType()), *fb, range(c.type)), 0);
        if (c.channels == 4)
        {
            EXPECT_EQ(ZolTest::attributeText(*back, "AlphaType"), "Premultiplied");
        }

        // No scaling is applied to either side, so the samples from OpenImageIO must come in the
        // buffer's own units, 0 to 255 for UCHAR, with rows from the top and channels interleaved.
        const std::vector<double> theirs = ZolTest::oiioSamples(path), ours = bufferSamples(*fb);
        ASSERT_EQ(theirs.size(), ours.size());
        double most = 0;
        for (size_t i = 0; i < ours.size(); ++i) most = std::max(most, std::fabs(theirs[i] - ours[i]));
        EXPECT_LT(most, 1e-6);

        std::string magick;
        const char* map = c.channels == 1 ? "gray" : c.channels == 2 ? "graya" : c.channels == 3 ? "rgb" : "rgba";
        // Whatever the file's type, the output is 16-bit, so each sample takes two bytes. Asking
        // for LSB order lets the bytes be copied straight into a uint16_t on a little-endian host.
        ZolTest::run("convert " + path + " -depth 16 -endian LSB " + map + ":-", &magick);
        ASSERT_EQ(magick.size(), ours.size() * 2);
        most = 0;
        // ImageMagick takes colour over associated alpha as premultiplied: it gives back only the alpha as stored.
        const bool alpha = c.channels == 2 || c.channels == 4;
        for (size_t i = 0; i < ours.size(); ++i)
        {
            // Alpha is the last channel of each pixel: samples 3, 7, 11 and so on with four
            // channels, and the odd ones with two.
            if (alpha && (i + 1) % size_t(c.channels) != 0) continue;
            uint16_t v;
            std::memcpy(&v, &magick[i * 2], 2);
            most = std::max(most, std::fabs(v / 65535.0 - ours[i] / range(c.type)));
        }
        // Float samples are rounded to 16 bits on the way out, so one step of 65535 is allowed,
        // with a little more for floating-point error.
        EXPECT_LT(most, 1.0 / 65535 + 1e-9);
    }
}

TEST(TiffWrite, YCbCrBuffersSayTheirSamplesAreNotSubsampled)
{
    const TiffHarness tiff;
    auto fb = ramp(3, FrameBuffer::UCHAR);
    fb->setYUV(true);
    const std::string info = tiffinfo(tiff.write(*fb, "NONE"));
    EXPECT_TRUE(has(info, "Photometric Interpretation: YCbCr")) << info;
    // TIFF assumes a subsampling of 2, 2 when the tag is absent, so a file with full chroma has to
    // state 1, 1 or readers would misjudge its layout.
    EXPECT_TRUE(has(info, "YCbCr Subsampling: 1, 1")) << info;
}

TEST(TiffWrite, PlanesAreKeptAsSeparatePlanesWhenAskedElseMerged)
{
    const TiffHarness tiff;
    const auto source = ramp(3, FrameBuffer::USHORT);
    FrameBuffer planar;
    planar.restructurePlanar(7, 5, {"R", "G", "B"}, FrameBuffer::USHORT);
    int p = 0;
    // Plane p takes every third sample of the interleaved source, starting at p: pixel 2 of plane
    // 1 is source sample 7. The 35 is the 7 * 5 pixels of a plane.
    for (FrameBuffer* plane = &planar; plane; plane = plane->nextPlane(), ++p)
        for (int i = 0; i < 35; ++i) plane->pixels<uint16_t>()[i] = source->pixels<uint16_t>()[i * 3 + p];
    for (const bool keep : {true, false})
    {
        const std::string path = tiff.write(planar, "LZW", "planar.tif", keep);
        EXPECT_EQ(has(tiffinfo(path), "Planar Configuration: separate image planes"), keep);
        const auto back = tiff.read(path);
        // Three planes are expected back in both cases, so reading does not reveal how the file
        // was laid out; the tiffinfo check above does.
        EXPECT_EQ(back->numPlanes(), 3);
        EXPECT_EQ(largestDifference(*back, 1, *source, 1), 0);
    }
    // Merging for the file must not restructure the caller's buffer.
    EXPECT_EQ(planar.numPlanes(), 3);
}

TEST(TiffWrite, RefusalsLeaveNoFile)
{
    const TiffHarness tiff;
    const FrameBuffer words(4, 4, 3, FrameBuffer::UINT);
    // The path is built here because the write throws before it can return one.
    const std::string path = tiff.dir.file("words.tif");
    EXPECT_EQ(messageOf<UnsupportedException>([&] { tiff.write(words, "", "words.tif"); }),
              "TIFF: Unsupported data format: 3");
    EXPECT_FALSE(exists(path));
    const std::string nowhere = tiff.dir.file("no/such/folder.tif");
    EXPECT_EQ(messageOf<IOException>([&] { tiff.io->writeImage(*ramp(3, FrameBuffer::UCHAR), nowhere, {}); }),
              "TIFF: cannot open " + nowhere + " for writing");
    // /dev/full can be opened, but writing to it fails for lack of space. This covers errors that
    // arise after opening, and any message will do as long as an IOException is thrown.
    EXPECT_NE(messageOf<IOException>([&] { tiff.io->writeImage(*ramp(3, FrameBuffer::UCHAR), "/dev/full", {}); }),
              ZolTest::noException);
}
