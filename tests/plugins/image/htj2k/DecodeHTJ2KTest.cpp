// decodeHTJ2K over memory inputs, as the movie reader calls it: depths and
// shifts, the given and the allocated buffer, refusals, sub-sampled
// components and hostile sizes.
#include "HTJ2KStreams.h"

#include <MessageOf.h>
#include <TempDir.h>
#include <ZolFB/Exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace HTJ2KTest;
using ZolFB::FrameBuffer;

namespace {

template <typename Exception>
std::string messageOf(const Bytes& stream, FrameBuffer* target)
{
    return ZolTest::messageOf<Exception>([&] {
        FrameBuffer* result = decode(stream, target);
        if (!target) delete result;
    });
}

} // namespace

TEST(DecodeHTJ2K, LosslessStreamsDecodeToTheSourceWithTheDepthsShift)
{
    struct Case
    {
        int bitDepth;
        int components;
        FrameBuffer::DataType type;
        int shift;
    };
    const Case cases[] = {{8, 1, FrameBuffer::UCHAR, 0},   {8, 3, FrameBuffer::UCHAR, 0},
                          {10, 1, FrameBuffer::USHORT, 6}, {10, 3, FrameBuffer::USHORT, 6},
                          {12, 3, FrameBuffer::USHORT, 4},  {16, 1, FrameBuffer::USHORT, 0}};
    ZolTest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bitDepth << " bits, " << c.components << " components");
        const Image image = randomImage(37, 23, c.components, c.bitDepth, unsigned(c.bitDepth * 10 + c.components));
        const Bytes stream = readFile(compressNetpbm(dir.path(), "image", image));

        std::unique_ptr<FrameBuffer> allocated(decode(stream, nullptr));
        EXPECT_EQ(allocated->dataType(), c.type);
        EXPECT_EQ(allocated->orientation(), FrameBuffer::NATURAL);
        EXPECT_EQ(allocated->attributeValue<unsigned int>("fileBitDepth"), unsigned(c.bitDepth));
        expectSamples(*allocated, image, c.shift);

        FrameBuffer given(5, 5, 4, FrameBuffer::FLOAT);
        EXPECT_EQ(decode(stream, &given), &given);
        EXPECT_EQ(given.dataType(), c.type);
        EXPECT_EQ(given.orientation(), FrameBuffer::TOPLEFT);
        EXPECT_EQ(given.attributeValue<unsigned int>("fileBitDepth"), unsigned(c.bitDepth));
        expectSamples(given, image, c.shift);
    }
}

TEST(DecodeHTJ2K, TenBitFullScaleReadsAsTheTopOf16Bits)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(24, 12, 3, 10, 7); // pixel 1 holds 1023 in every component
    std::unique_ptr<FrameBuffer> fb(decode(readFile(compressNetpbm(dir.path(), "ten", image)), nullptr));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(stored(*fb, 1, 0, c), 65472u);
}

TEST(DecodeHTJ2K, OtherDepthsAreStoredIn16BitsWithoutShift)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(19, 11, 1, 14, 3);
    std::unique_ptr<FrameBuffer> fb(decode(readFile(compressRaw(dir.path(), "fourteen", image, false)), nullptr));
    EXPECT_EQ(fb->dataType(), FrameBuffer::USHORT);
    EXPECT_EQ(fb->attributeValue<unsigned int>("fileBitDepth"), 14u);
    expectSamples(*fb, image, 0);
}

TEST(DecodeHTJ2K, LossyOvershootIsHeldToTheSampleRange)
{
    // Hard edges between 0 and 255 ring; wrapped values would turn black to white.
    Image image{32, 16, 3, 8, {}};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) image.samples.push_back((x / 2 + y / 2) % 2 ? 255 : 0);
    ZolTest::TempDir dir;
    std::unique_ptr<FrameBuffer> fb(
        decode(readFile(compressNetpbm(dir.path(), "edges", image, "-qstep 0.1")), nullptr));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(stored(*fb, x, y, c) >= 128, image.at(x, y, c) == 255) << x << ", " << y << ", " << c;
}

TEST(DecodeHTJ2K, SignedAndNonLinearStreamsAreRefusedBeforeTheBufferIsTouched)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(32, 16, 1, 8, 5);
    const Bytes unsignedStream = readFile(compressRaw(dir.path(), "unsigned", image, false));
    const Bytes signedStream = readFile(compressRaw(dir.path(), "signed", image, true));
    const std::string signedMessage = "HTJ2K: unsupported signed jpeg2000 image";
    const std::string nonLinearMessage = "HTJ2K: unsupported notlinear transform in jpeg2000 image";
    struct Case
    {
        const char* name;
        Bytes stream;
        std::string message; // empty: decodes
    };
    const Case cases[] = {
        {"signed", signedStream, signedMessage},
        {"transform of component 0", withNonLinearTransform(unsignedStream, 0, 3), nonLinearMessage},
        {"transform of all components", withNonLinearTransform(unsignedStream, 0xFFFF, 3), nonLinearMessage},
        {"signed with a transform", withNonLinearTransform(signedStream, 0, 3), signedMessage},
        {"transform of component 1 only", withNonLinearTransform(unsignedStream, 1, 3), ""},
        {"transform type 0", withNonLinearTransform(unsignedStream, 0, 0), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameBuffer given(5, 3, 4, FrameBuffer::FLOAT);
        if (c.message.empty())
        {
            decode(c.stream, &given);
            expectSamples(given, image, 0);
            continue;
        }
        EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(c.stream, &given), c.message);
        EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(c.stream, nullptr), c.message);
        EXPECT_EQ(given.width(), 5);
        EXPECT_EQ(given.dataType(), FrameBuffer::FLOAT);
        EXPECT_FALSE(given.hasAttribute("fileBitDepth"));
    }
}

TEST(DecodeHTJ2K, SubsampledComponentsAreRepeatedOntoComponentZerosGrid)
{
    const int width = 37;
    const int height = 23;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    std::vector<std::vector<std::uint8_t>> planes(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) planes[0].push_back(std::uint8_t(x * 5 + y));
    for (int c = 1; c < 3; ++c)
        for (int y = 0; y < chromaHeight; ++y)
            for (int x = 0; x < chromaWidth; ++x) planes[size_t(c)].push_back(std::uint8_t(c * 100 + x * 3 + y * 7));

    std::unique_ptr<FrameBuffer> fb(decode(encodeSubsampled(width, height, {{1, 1}, {2, 2}, {2, 2}}, planes), nullptr));
    ASSERT_EQ(fb->width(), width);
    ASSERT_EQ(fb->height(), height);
    ASSERT_EQ(fb->numChannels(), 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ASSERT_EQ(stored(*fb, x, y, 0), planes[0][size_t(y * width + x)]) << x << ", " << y;
            for (int c = 1; c < 3; ++c)
                ASSERT_EQ(stored(*fb, x, y, c), planes[size_t(c)][size_t(y / 2 * chromaWidth + x / 2)])
                    << x << ", " << y << ", " << c;
        }
}

TEST(DecodeHTJ2K, HostileSizesAreRefusedBeforeDecoding)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "small", randomImage(37, 23, 3, 8, 9)));

    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(withImageSize(stream, 0xFFFFFFF0u, 23), nullptr),
              "HTJ2K: unsupported size 4294967280 x 23 of component 0 in jpeg2000 image");
    // Fits the sizes, not the frame buffer: refused by the frame buffer's limit
    // before OpenJPH sizes its own state for it.
    const std::string tooLarge = messageOf<ZolFB::Exception>(withImageSize(stream, 1u << 30, 1u << 30), nullptr);
    EXPECT_NE(tooLarge.find("limit"), std::string::npos) << tooLarge;
}

TEST(DecodeHTJ2K, SizeHeadersOutsideTheStandardAreRefusedBeforeOpenJPHReadsThem)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "siz", randomImage(37, 23, 3, 8, 8)));
    struct Case
    {
        const char* name;
        size_t offset;
        std::uint32_t value;
        int byteCount;
    };
    const Case cases[] = {{"no width", 6, 0, 4},
                          {"origin past the width", 14, 100, 4},
                          {"no tile width", 22, 0, 4},
                          {"tile origin past the image origin", 30, 1, 4},
                          {"component count", 38, 4, 2},
                          {"horizontal sampling 0", 41, 0, 1},
                          {"vertical sampling 0", 45, 0, 1},
                          {"bit depth 39", 40, 38, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FrameBuffer given(2, 2, 1, FrameBuffer::UCHAR);
        EXPECT_EQ(messageOf<ZolFB::IOException>(withSizField(stream, c.offset, c.value, c.byteCount), &given),
                  "HTJ2K: invalid image size header in jpeg2000 image");
        EXPECT_EQ(given.width(), 2);
    }
}

// The main header's first segment with `marker`.
size_t segmentAt(const Bytes& stream, std::uint16_t marker)
{
    const Bytes bytes{std::uint8_t(marker >> 8), std::uint8_t(marker & 0xFF)};
    return size_t(std::search(stream.begin(), stream.end(), bytes.begin(), bytes.end()) - stream.begin());
}

// Fields OpenJPH 0.9.0 asserts on, loops over or frees memory after: refused
// before OpenJPH reads them.
TEST(DecodeHTJ2K, DamagedCodingHeadersAndTileIndicesAreRefused)
{
    ZolTest::TempDir dir;
    const Bytes stream =
        readFile(compressNetpbm(dir.path(), "tiles", randomImage(64, 48, 3, 8, 4), "-num_decomps 2 -tile_size {32,32}"));
    // COD: marker, Lcod, Scod, progression, layers (2), colour transform, levels.
    const size_t cod = segmentAt(stream, 0xFF52);
    // QCD: marker, Lqcd, Sqcd, one value per sub-band.
    const size_t qcd = segmentAt(stream, 0xFF5C);
    ASSERT_EQ(stream[cod + 9], 2) << "two decomposition levels";
    struct Case
    {
        const char* name;
        size_t offset;
        std::uint8_t value;
        const char* message;
    };
    const Case cases[] = {
        {"progression order 5", cod + 5, 5, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"33 decomposition levels", cod + 9, 33, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"a level more than the quantisation covers", cod + 9, 3, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"quantisation style 3", qcd + 4, 3, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"quantisation segment past the end", qcd + 2, 0xF0, "HTJ2K: truncated jpeg2000 image"},
        {"colour transform over a sub-sampled component", segmentAt(stream, 0xFF51) + 44, 2,
         "HTJ2K: invalid coding header in jpeg2000 image"},
        {"tiles as wide as the image", segmentAt(stream, 0xFF51) + 25, 64,
         "HTJ2K: tile index out of range in jpeg2000 image"},
        {"a row of tiles without tile parts", segmentAt(stream, 0xFF51) + 13, 96,
         "HTJ2K: missing tiles in jpeg2000 image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes damaged = stream;
        damaged[c.offset] = c.value;
        EXPECT_EQ(messageOf<ZolFB::IOException>(damaged, nullptr), c.message);
    }
}

TEST(DecodeHTJ2K, CutStreamsAreErrorsNotPartialImages)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(37, 23, 3, 10, 6);
    const Bytes stream = readFile(compressNetpbm(dir.path(), "whole", image));
    // Cut in the main header or in the tile parts: the same refusal.
    for (size_t length = 0; length + 2 < stream.size(); length += 5)
    {
        SCOPED_TRACE(length);
        const Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(messageOf<ZolFB::IOException>(cut, nullptr), "HTJ2K: truncated jpeg2000 image");
    }
    // Only the closing EOC missing: every tile part is there.
    std::unique_ptr<FrameBuffer> fb(decode(Bytes(stream.begin(), stream.end() - 2), nullptr));
    expectSamples(*fb, image, 6);
}

TEST(DecodeHTJ2K, TheInputIsLeftOpen)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "open", randomImage(19, 11, 1, 8, 1)));
    ojph::mem_infile input;
    input.open(stream.data(), stream.size());
    delete ZolFB::decodeHTJ2K(&input, nullptr);
    EXPECT_GT(input.tell(), 0); // a closed memory input reports 0
}
