// decodeHTJ2K over memory inputs, as the movie reader calls it: depths and
// shifts, the given and the allocated buffer, refusals, sub-sampled
// components and hostile sizes.
#include "HTJ2KStreams.h"

#include <ZolTest/MessageOf.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/Exception.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace HTJ2KTest;
using ZolFB::FrameBuffer;

namespace {

// Runs `decode` over the stream and returns the message of the `Exception` it throws, so that a
// test can compare type and wording in one line. A null target makes `decode` allocate the result
// itself, and the caller then owns it.
template <typename Exception>
std::string messageOf(const Bytes& stream, FrameBuffer* target)
{
    return ZolTest::messageOf<Exception>([&] {
        FrameBuffer* result = decode(stream, target);
        // Matters only when `decode` returns instead of throwing: a buffer it allocated is freed
        // here, while a given one stays with the caller and must not be deleted.
        const std::unique_ptr<FrameBuffer> created(target ? nullptr : result);
    });
}

// Decodes `stream` into a given buffer and expects `image`; with a `message`,
// expects that UnsupportedException, the given buffer untouched.
void expectDecodedOrUnsupported(const Bytes& stream, const Image& image, const std::string& message)
{
    // A width of 5 and FLOAT samples match none of the images passed in, which are 32 or 64
    // columns of 8-bit samples. If the decoder reshaped the buffer before refusing, the checks at
    // the end would see it.
    FrameBuffer given(5, 3, 4, FrameBuffer::FLOAT);
    if (message.empty())
    {
        decode(stream, &given);
        // No shift, because both callers pass 8-bit images. The comparison is exact, so the
        // streams have to be lossless.
        expectSamples(given, image, 0);
        return;
    }
    // Refused the same way with a given buffer and with none, since the two take different paths
    // to their storage.
    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(stream, &given), message);
    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(stream, nullptr), message);
    EXPECT_EQ(given.width(), 5);
    EXPECT_EQ(given.dataType(), FrameBuffer::FLOAT);
    // A successful decode sets this attribute, so its absence shows that the refusal came before
    // any result was recorded.
    EXPECT_FALSE(given.hasAttribute("fileBitDepth"));
}

} // namespace

// Each stream is decoded twice, once into a buffer the decoder allocates and once into one that
// already has another size and type. Both must give the source samples, moved up by the shift of
// their depth.
TEST(DecodeHTJ2K, LosslessStreamsDecodeToTheSourceWithTheDepthsShift)
{
    struct Case
    {
        int bitDepth;
        int components;
        FrameBuffer::DataType type;
        // How far a stored sample is moved left to fill 16 bits: 16 - 10 = 6 and 16 - 12 = 4.
        // Samples of 8 and 16 bits already fill their type and stay where they are.
        int shift;
    };
    const Case cases[] = {{8, 1, FrameBuffer::UCHAR, 0},   {8, 3, FrameBuffer::UCHAR, 0},
                          {10, 1, FrameBuffer::USHORT, 6}, {10, 3, FrameBuffer::USHORT, 6},
                          {12, 3, FrameBuffer::USHORT, 4},  {16, 1, FrameBuffer::USHORT, 0}};
    ZolTest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bitDepth << " bits, " << c.components << " components");
        // The seed differs for every case, such as 83 for 8 bits with 3 components and 101 for 10
        // bits with 1, so samples left from one case cannot pass for the next. The odd sides, 37 x
        // 23, do not halve evenly.
        const Image image = randomImage(37, 23, c.components, c.bitDepth, unsigned(c.bitDepth * 10 + c.components));
        const Bytes stream = readFile(compressNetpbm(dir.path(), "image", image));

        std::unique_ptr<FrameBuffer> allocated(decode(stream, nullptr));
        EXPECT_EQ(allocated->dataType(), c.type);
        EXPECT_EQ(allocated->orientation(), FrameBuffer::NATURAL);
        EXPECT_EQ(allocated->attributeValue<unsigned int>("fileBitDepth"), unsigned(c.bitDepth));
        expectSamples(*allocated, image, c.shift);

        // Starts out as FLOAT and 5 columns wide, so the decoder has to change both size and type
        // in place. It must return the same pointer: the buffer lives on the stack and nobody may
        // delete it.
        FrameBuffer given(5, 5, 4, FrameBuffer::FLOAT);
        EXPECT_EQ(decode(stream, &given), &given);
        EXPECT_EQ(given.dataType(), c.type);
        // The two paths differ here: a given buffer ends as TOPLEFT, an allocated one as NATURAL.
        // Callers that read rows by orientation depend on it.
        EXPECT_EQ(given.orientation(), FrameBuffer::TOPLEFT);
        EXPECT_EQ(given.attributeValue<unsigned int>("fileBitDepth"), unsigned(c.bitDepth));
        expectSamples(given, image, c.shift);
    }
}

TEST(DecodeHTJ2K, EveryCodeBlockShapeDecodesWithinTheDecodersMemory)
{
    // OpenJPH sizes its state by the code block, not the image: 4 x 1024
    // blocks over 4096 columns take it some 650 MB of address space.
    ZolTest::TempDir dir;
    // Wide but only 8 rows high: 98304 samples in all, so memory use that depends on the columns
    // shows up without a slow test.
    const Image image = randomImage(4096, 8, 3, 8, 13);
    // The first four shapes all hold 4096 samples, the most the standard allows in a code block,
    // with sides from 4 to 1024. The last adds precincts of 16 x 16, which are smaller than its 64
    // x 64 blocks and so cut them down.
    for (const char* blocks : {"{64,64}", "{4,1024}", "{1024,4}", "{16,256}", "{64,64} -precincts {16,16}"})
    {
        SCOPED_TRACE(blocks);
        // The reversible transform makes the result exact, which the comparison without tolerance
        // needs.
        const std::string arguments = std::string("-reversible true -block_size ") + blocks;
        std::unique_ptr<FrameBuffer> fb(
            decode(readFile(compressNetpbm(dir.path(), "blocks", image, arguments)), nullptr));
        expectSamples(*fb, image, 0);
    }
}

TEST(DecodeHTJ2K, TenBitFullScaleReadsAsTheTopOf16Bits)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(24, 12, 3, 10, 7); // pixel 1 holds 1023 in every component
    std::unique_ptr<FrameBuffer> fb(decode(readFile(compressNetpbm(dir.path(), "ten", image)), nullptr));
    // 1023 shifted left by 6 is 65472. The low six bits stay zero: the top bits are not repeated
    // into them, so full scale is not 65535.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(stored(*fb, 1, 0, c), 65472u);
}

// Only some depths are moved to the top of the 16 bits. A 14-bit sample keeps its value, at most
// 16383, and a reader has to take the scale from `fileBitDepth`.
TEST(DecodeHTJ2K, OtherDepthsAreStoredIn16BitsWithoutShift)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(19, 11, 1, 14, 3);
    // The last argument chooses signed samples; false writes them unsigned, which is what the
    // decoder accepts.
    std::unique_ptr<FrameBuffer> fb(decode(readFile(compressRaw(dir.path(), "fourteen", image, false)), nullptr));
    EXPECT_EQ(fb->dataType(), FrameBuffer::USHORT);
    EXPECT_EQ(fb->attributeValue<unsigned int>("fileBitDepth"), 14u);
    expectSamples(*fb, image, 0);
}

TEST(DecodeHTJ2K, LossyOvershootIsHeldToTheSampleRange)
{
    // Hard edges between 0 and 255 ring; wrapped values would turn black to white.
    Image image{32, 16, 3, 8, {}};
    // Integer division makes squares of 2 x 2 pixels: x = 0 and 1 with y = 0 give 0, x = 2 with y
    // = 0 gives 255, and x = 2 with y = 2 gives 0 again. Edges this close together make the
    // quantised wavelet overshoot at both ends of the range.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) image.samples.push_back((x / 2 + y / 2) % 2 ? 255 : 0);
    ZolTest::TempDir dir;
    std::unique_ptr<FrameBuffer> fb(
        decode(readFile(compressNetpbm(dir.path(), "edges", image, "-qstep 0.1")), nullptr));
    // Quantisation changes the samples, so only the half of the range is compared. An undershoot
    // of -3 that wrapped to 253 would land in the upper half where the source is 0, while one held
    // to 0 stays in the lower.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(stored(*fb, x, y, c) >= 128, image.at(x, y, c) == 255) << x << ", " << y << ", " << c;
}

// Signed samples and a non-linear transform that applies to component 0 are refused; a transform
// that cannot affect the picture is not. Every case goes through a given and, where it is refused,
// also an allocated buffer.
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
    // The signed stream with a transform expects the message about the sign, which fixes the order
    // of the two checks. The image has a single component, so a transform for component 1 applies
    // to nothing and the stream decodes, as it does with transform type 0.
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
        expectDecodedOrUnsupported(c.stream, image, c.message);
    }
}

TEST(DecodeHTJ2K, SubsampledComponentsAreRepeatedOntoComponentZerosGrid)
{
    const int width = 37;
    const int height = 23;
    // Rounded up, as the standard does for a component sampled at every second position: 37
    // columns give 19 samples and 23 rows give 12. Rounding down would leave the last column and
    // row without chroma.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    std::vector<std::vector<std::uint8_t>> planes(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) planes[0].push_back(std::uint8_t(x * 5 + y));
    // Values for component 2 can pass 255 and wrap in the cast, up to 200 + 54 + 77 = 331, which
    // becomes 75. That is harmless, as the result is compared with the wrapped planes.
    for (int c = 1; c < 3; ++c)
        for (int y = 0; y < chromaHeight; ++y)
            for (int x = 0; x < chromaWidth; ++x) planes[size_t(c)].push_back(std::uint8_t(c * 100 + x * 3 + y * 7));

    std::unique_ptr<FrameBuffer> fb(decode(encodeSubsampled(width, height, {{1, 1}, {2, 2}, {2, 2}}, planes), nullptr));
    ASSERT_EQ(fb->width(), width);
    ASSERT_EQ(fb->height(), height);
    ASSERT_EQ(fb->numChannels(), 3);
    // Each chroma sample covers 2 x 2 pixels without interpolation. The last pixel (36, 22) reads
    // index 11 * 19 + 18 = 227, the last of the 228 samples in the plane.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ASSERT_EQ(stored(*fb, x, y, 0), planes[0][size_t(y * width + x)]) << x << ", " << y;
            for (int c = 1; c < 3; ++c)
                ASSERT_EQ(stored(*fb, x, y, c), planes[size_t(c)][size_t(y / 2 * chromaWidth + x / 2)])
                    << x << ", " << y << ", " << c;
        }
}

TEST(DecodeHTJ2K, AComponentWithoutSamplesReadsAsZero)
{
    // Six positions from 9 hold no multiple of 8: component 1 has no samples.
    const int origin = 9, size = 6;
    // Positions 9 to 14 lie between the multiples 8 and 16, so the plane is empty. Should the
    // helper count otherwise, the rest of the test would no longer cover an empty component.
    ASSERT_EQ(planeSize(origin, size, 8), 0);
    std::vector<std::vector<std::uint8_t>> planes(2);
    // Runs from 1 to 246, so component 0 never holds a zero that could be mistaken for the fill of
    // component 1, whose plane is left empty.
    for (int i = 0; i < size * size; ++i) planes[0].push_back(std::uint8_t(i * 7 + 1));
    // A picture of the same shape first, whose samples are all 200, so that
    // nothing left from it can pass for the zeros.
    const std::vector<std::vector<std::uint8_t>> bright(2, std::vector<std::uint8_t>(size * size, 200));
    delete decode(encodeSubsampled(size, size, {{1, 1}, {1, 1}}, bright), nullptr);
    std::unique_ptr<FrameBuffer> fb(decode(encodeSubsampled(size, size, {{1, 1}, {8, 8}}, planes, origin), nullptr));
    ASSERT_EQ(fb->width(), size);
    ASSERT_EQ(fb->numChannels(), 2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            EXPECT_EQ(stored(*fb, x, y, 0), planes[0][size_t(y * size + x)]);
            EXPECT_EQ(stored(*fb, x, y, 1), 0u);
        }
}

// The stream stays small while its header claims ever larger sizes. Each claim passes the checks
// that the earlier ones trip, so the messages also show which limit caught it.
TEST(DecodeHTJ2K, HostileSizesAreRefusedBeforeDecoding)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "small", randomImage(37, 23, 3, 8, 9)));

    // This width is beyond a signed 32-bit integer. The sizes further down fit one and have to be
    // caught by other limits.
    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(withImageSize(stream, 0xFFFFFFF0u, 23), nullptr),
              "HTJ2K: unsupported size 4294967280 x 23 of component 0 in jpeg2000 image");
    // More samples than the stream's bytes can hold, even at one byte for
    // every precinct of the largest size.
    EXPECT_EQ(messageOf<ZolFB::IOException>(withImageSize(stream, 1u << 30, 1u << 30), nullptr),
              "HTJ2K: too little data for the image size in jpeg2000 image");
    // A band of code-block lines across 16 million columns for an image 4 rows high.
    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(withImageSize(stream, 1u << 24, 4), nullptr),
              "HTJ2K: unsupported tile and code-block sizes for the image size in jpeg2000 image");
    // 16384 tiles of 8 x 8 over a 1024 x 1024 image, each with a tile part:
    // OpenJPH would set up code-block buffers for every one, some gigabytes.
    Bytes tiled = withSizField(withSizField(withImageSize(stream, 1024, 1024), 22, 8, 4), 26, 8, 4);
    // The end marker has to go before more tile parts can follow.
    tiled.resize(tiled.size() - 2); // EOC
    // Starts at 1 because the stream already holds the tile part of tile 0; 1024 / 8 gives 128
    // tiles on each side. Each one added is a bare header of 14 bytes, 12 for the SOT segment and
    // 2 for SOD, which is the length 0x0E it declares. The index is written high byte first, so
    // tile 16383 becomes 0x3F 0xFF.
    for (std::uint32_t tile = 1; tile < 128 * 128; ++tile)
        tiled.insert(tiled.end(), {0xFF, 0x90, 0x00, 0x0A, std::uint8_t(tile >> 8), std::uint8_t(tile), 0x00, 0x00,
                                   0x00, 0x0E, 0x00, 0x01, 0xFF, 0x93});
    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(tiled, nullptr),
              "HTJ2K: unsupported tile and code-block sizes for the image size in jpeg2000 image");
    // Over 2 GiB of samples, more than 65536 for each byte of the stream,
    // though a byte per precinct could code them: refused before a frame
    // buffer is made.
    EXPECT_EQ(messageOf<ZolFB::IOException>(withImageSize(stream, 1u << 17, 1u << 16), nullptr),
              "HTJ2K: too little data for the image size in jpeg2000 image");
    // Fits the sizes and the data, not the frame buffer: refused by the frame
    // buffer's limit before anything is decoded.
    const Bytes large = readFile(compressNetpbm(dir.path(), "large", randomImage(512, 320, 3, 8, 10)));
    // Makes sure the next check tests the right limit. The claimed size has 3 * 2^33 samples, and
    // at 65536 per byte that takes 393216 bytes of stream. With less, the refusal for too little
    // data would come first.
    ASSERT_GT(large.size(), (std::uint64_t(3) << 33) / 65536);
    // The refusal comes from the frame buffer, so it is caught as the general exception and only
    // one word of its text is looked for.
    const std::string tooLarge = messageOf<ZolFB::Exception>(withImageSize(large, 1u << 17, 1u << 16), nullptr);
    EXPECT_NE(tooLarge.find("limit"), std::string::npos) << tooLarge;
}

// Each case overwrites one field of an otherwise valid size header, and all of them have to give
// the same message.
TEST(DecodeHTJ2K, SizeHeadersOutsideTheStandardAreRefusedBeforeOpenJPHReadsThem)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "siz", randomImage(37, 23, 3, 8, 8)));
    struct Case
    {
        const char* name;
        // Counted from the first byte of the SIZ marker: the width is at 6, the tile width at 22,
        // and the three bytes of component c start at 40 + 3c. Offset 45 is therefore the vertical
        // sampling of component 1.
        size_t offset;
        std::uint32_t value;
        int byteCount;
    };
    // The values lie just outside what is valid or contradict another field: an origin of 100 is
    // past the 37 columns, and 4 components do not fit a segment that lists 3. The depth is stored
    // less one, so 38 means 39 bits, one more than the standard allows.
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
        // The old width shows that the header was refused before the given buffer was resized.
        EXPECT_EQ(given.width(), 2);
    }
}

// Fields OpenJPH 0.9.0 asserts on, loops over or frees memory after: refused
// before OpenJPH reads them.
TEST(DecodeHTJ2K, DamagedCodingHeadersAndTileIndicesAreRefused)
{
    ZolTest::TempDir dir;
    // 64 x 48 in tiles of 32 x 32 makes two columns and two rows, with the lower row cut to 16.
    // The cases on tile indices count on these four tiles.
    const Bytes stream =
        readFile(compressNetpbm(dir.path(), "tiles", randomImage(64, 48, 3, 8, 4), "-num_decomps 2 -tile_size {32,32}"));
    // COD: marker, Lcod, Scod, progression, layers (2), colour transform, levels.
    const size_t cod = segmentAt(stream, 0xFF52);
    // QCD: marker, Lqcd, Sqcd, one value per sub-band.
    const size_t qcd = segmentAt(stream, 0xFF5C);
    // The cases below write single bytes at fixed places, so these three checks pin the encoder
    // settings they build on. With other defaults a changed byte could be valid, or wrong for
    // another reason.
    ASSERT_EQ(stream[cod + 9], 2) << "two decomposition levels";
    ASSERT_EQ(stream[cod + 13], 0) << "the irreversible transform";
    // The low five bits hold the style, the upper three the number of guard bits.
    ASSERT_EQ(stream[qcd + 4] & 0x1F, 2) << "expounded quantisation steps";
    struct Case
    {
        const char* name;
        size_t offset;
        std::uint8_t value;
        const char* message;
    };
    // Two levels have 3 * 2 + 1 = 7 sub-bands, and a third would need 10 steps. The value 0x20
    // keeps one guard bit and sets style 0, which has no steps. Tiles 64 wide leave 1 x 2 tiles,
    // so index 2 is out of range; a height of 96 asks for 2 x 3 tiles where four are present. Byte
    // 12 of a tile part is the first after its SOT segment, where a marker has to begin.
    const Case cases[] = {
        {"progression order 5", cod + 5, 5, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"33 decomposition levels", cod + 9, 33, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"a level more than the quantisation covers", cod + 9, 3, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"quantisation style 3", qcd + 4, 3, "HTJ2K: invalid coding header in jpeg2000 image"},
        {"the irreversible transform without quantisation steps", qcd + 4, 0x20,
         "HTJ2K: invalid coding header in jpeg2000 image"},
        {"quantisation segment past the end", qcd + 2, 0xF0, "HTJ2K: truncated jpeg2000 image"},
        {"colour transform over a sub-sampled component", segmentAt(stream, 0xFF51) + 44, 2,
         "HTJ2K: invalid coding header in jpeg2000 image"},
        {"tiles as wide as the image", segmentAt(stream, 0xFF51) + 25, 64,
         "HTJ2K: tile index out of range in jpeg2000 image"},
        {"a row of tiles without tile parts", segmentAt(stream, 0xFF51) + 13, 96,
         "HTJ2K: missing tiles in jpeg2000 image"},
        {"a tile-part header of 11 bytes", segmentAt(stream, 0xFF90) + 3, 11,
         "HTJ2K: invalid tile part in jpeg2000 image"},
        {"a tile-part header not made of marker segments", segmentAt(stream, 0xFF90) + 12, 0,
         "HTJ2K: invalid tile part in jpeg2000 image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that exactly one byte differs from the valid stream.
        Bytes damaged = stream;
        damaged[c.offset] = c.value;
        EXPECT_EQ(messageOf<ZolFB::IOException>(damaged, nullptr), c.message);
    }
}

// Encodes with a step per sub-band, then replaces the QCD segment with one in the derived style.
// The stream stays well formed and the refusal is about support, not damage.
TEST(DecodeHTJ2K, DerivedQuantisationIsUnsupported)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "lossy", randomImage(32, 16, 1, 8, 3), "-qstep 0.1"));
    // QCD: Lqcd 5, one guard bit and derived steps, the lowest sub-band's step.
    const size_t qcd = segmentAt(stream, 0xFF5C);
    // A segment's length counts its own two bytes but not the marker, hence the 2 added to the
    // start.
    const size_t qcdEnd = qcd + 2 + (size_t(stream[qcd + 2]) << 8 | stream[qcd + 3]);
    Bytes derived(stream.begin(), stream.begin() + std::ptrdiff_t(qcd));
    // The length 5 covers itself, the style byte and a single 16-bit step.
    derived.insert(derived.end(), {0xFF, 0x5C, 0x00, 0x05, 0x21, 0x48, 0x00});
    derived.insert(derived.end(), stream.begin() + std::ptrdiff_t(qcdEnd), stream.end());
    EXPECT_EQ(messageOf<ZolFB::UnsupportedException>(derived, nullptr),
              "HTJ2K: unsupported quantisation in jpeg2000 image");
}

// OpenJPH 0.9.0 skips these segments and decodes as if they were not there:
// refused before anything is allocated, unless they change nothing.
TEST(DecodeHTJ2K, CodingOptionsOpenJPHWouldSkipAreUnsupported)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(64, 48, 3, 8, 14);
    const Bytes plain = readFile(compressNetpbm(dir.path(), "plain", image, "-reversible true -tile_size {32,32}"));
    const Bytes withPrecincts = readFile(
        compressNetpbm(dir.path(), "precincts", image, "-reversible true -tile_size {32,32} -precincts {16,16}"));
    // COC: marker, Lcoc, Ccoc, Scoc, levels (5), code-block width and height
    // (4 each), code-block style, transform (1), precinct sizes.
    const auto componentStyle = [](const Bytes& stream, size_t offset, std::uint8_t value) {
        // Starts from a segment that agrees with the COD of the stream and changes one byte, so a
        // refusal can only come from that field. `at` throws when the offset is past the segment:
        // offset 16, the last precinct size, exists only in the stream with precincts.
        Bytes coc = codingStyleOfComponent(stream, 1);
        coc.at(offset) = value;
        return coc;
    };
    Bytes largestPrecincts = codingStyleOfComponent(plain, 1);
    // Says that precinct sizes are listed. Five levels make six resolutions, so six bytes follow,
    // and 0xFF means 2^15 on each side, which is also what applies when none are listed. The
    // segment says the same as the COD and has to be accepted.
    largestPrecincts[5] = 1;
    largestPrecincts.insert(largestPrecincts.end(), 6, 0xFF);
    // The segment grew from 11 to 17 bytes, so its length becomes 15. The high byte of the length
    // stays zero.
    largestPrecincts[3] = std::uint8_t(largestPrecincts.size() - 2);
    // These segments are written out whole, and each length counts everything after the marker.
    // They only have to be well formed enough to be recognised, as most are refused for being
    // there at all.
    const Bytes regionOfInterest{0xFF, 0x5E, 0x00, 0x05, 0x00, 0x00, 0x07};
    const Bytes progressionChange{0xFF, 0x5F, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01, 0x06, 0x03, 0x00};
    const Bytes packedHeaders{0xFF, 0x60, 0x00, 0x03, 0x00};
    const Bytes tilePartPackedHeaders{0xFF, 0x61, 0x00, 0x03, 0x00};
    const Bytes comment{0xFF, 0x64, 0x00, 0x08, 0x00, 0x01, 't', 'i', 'l', 'e'};
    const std::string unsupported = "HTJ2K: unsupported coding option in jpeg2000 image";
    struct Case
    {
        const char* name;
        Bytes stream;
        std::string message; // empty: decodes
    };
    // A code-block side is stored as its exponent less 2, so 3 means 32 where the COD has 4 for
    // 64. Tile-part segments are tried in the first tile part and in the last, index 3, and once
    // behind a comment, so a search that stops early would miss them. Comments change nothing and
    // have to pass.
    const Case cases[] = {
        {"COC as COD", withMainHeaderSegment(plain, codingStyleOfComponent(plain, 1)), ""},
        {"COC as COD with precincts", withMainHeaderSegment(withPrecincts, codingStyleOfComponent(withPrecincts, 2)),
         ""},
        {"COC listing the largest precincts, COD none", withMainHeaderSegment(plain, largestPrecincts), ""},
        {"COC of fewer levels", withMainHeaderSegment(plain, componentStyle(plain, 6, 2)), unsupported},
        {"COC of more levels than the quantisation covers", withMainHeaderSegment(plain, componentStyle(plain, 6, 6)),
         unsupported},
        {"COC of narrower code blocks", withMainHeaderSegment(plain, componentStyle(plain, 7, 3)), unsupported},
        {"COC of shorter code blocks", withMainHeaderSegment(plain, componentStyle(plain, 8, 3)), unsupported},
        {"COC of another code-block style", withMainHeaderSegment(plain, componentStyle(plain, 9, 0x48)),
         unsupported},
        {"COC of the irreversible transform", withMainHeaderSegment(plain, componentStyle(plain, 10, 0)), unsupported},
        {"COC of other precincts", withMainHeaderSegment(withPrecincts, componentStyle(withPrecincts, 16, 0x55)),
         unsupported},
        {"COC without precincts, COD with", withMainHeaderSegment(withPrecincts, codingStyleOfComponent(plain, 0)),
         unsupported},
        {"RGN", withMainHeaderSegment(plain, regionOfInterest), unsupported},
        {"POC", withMainHeaderSegment(plain, progressionChange), unsupported},
        {"PPM", withMainHeaderSegment(plain, packedHeaders), unsupported},
        {"COD in a tile part", withTilePartSegment(plain, segmentOf(plain, 0xFF52)), unsupported},
        {"COC in a tile part", withTilePartSegment(plain, codingStyleOfComponent(plain, 0)), unsupported},
        {"QCD in a tile part", withTilePartSegment(plain, segmentOf(plain, 0xFF5C)), unsupported},
        {"QCC in a tile part", withTilePartSegment(plain, quantisationOfComponent(plain, 1)), unsupported},
        {"RGN in a tile part", withTilePartSegment(plain, regionOfInterest), unsupported},
        {"POC in a tile part", withTilePartSegment(plain, progressionChange), unsupported},
        {"PPT in a tile part", withTilePartSegment(plain, tilePartPackedHeaders), unsupported},
        {"QCD in the last tile part, after a comment",
         withTilePartSegment(withTilePartSegment(plain, segmentOf(plain, 0xFF5C), 3), comment, 3), unsupported},
        {"a comment in every tile part", withTilePartSegment(withTilePartSegment(plain, comment, 0), comment, 3), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectDecodedOrUnsupported(c.stream, image, c.message);
    }
}

// The image ends with its last tile part even when the end marker is missing, so trailing bytes
// must neither fail the decode nor be read as tiles.
TEST(DecodeHTJ2K, WhatFollowsTheLastTilePartIsNotTheImages)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(37, 23, 3, 8, 11);
    const Bytes stream = readFile(compressNetpbm(dir.path(), "whole", image));
    // No EOC, then bytes that look like another tile part of a tile the image lacks.
    Bytes followed(stream.begin(), stream.end() - 2);
    // After one stray zero comes a SOT segment for tile 1, while the image has only tile 0. It
    // declares 0x1D0 = 464 bytes, far more than follow.
    followed.insert(followed.end(), {0x00, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x01, 0xD0, 0x00, 0x01});
    std::unique_ptr<FrameBuffer> fb(decode(followed, nullptr));
    expectSamples(*fb, image, 0);
}

TEST(DecodeHTJ2K, DamageOnlyDecodingMeetsIsACorruptImageAndTheNextStreamDecodes)
{
    ZolTest::TempDir dir;
    const Image image = randomImage(32, 32, 3, 8, 12);
    const Bytes valid = readFile(compressNetpbm(dir.path(), "valid", image));
    // OpenJPH asserts in its block decoder over this one (found by fuzzing).
    const Bytes damaged = readFile(std::string(HTJ2K_DAMAGED_STREAMS) + "/block-decoder-assertion.j2c");
    // Two rounds, so that the damaged stream is met both first and after a good one, and a good
    // decode follows a failure each time.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(messageOf<ZolFB::IOException>(damaged, nullptr), "HTJ2K: corrupt jpeg2000 image");
        std::unique_ptr<FrameBuffer> fb(decode(valid, nullptr));
        expectSamples(*fb, image, 0);
    }
}

// Four callers decode different streams at once, five times each, so any state they share in the
// decoder would show as wrong samples.
TEST(DecodeHTJ2K, CallersOnSeveralThreadsDecodeAtOnce)
{
    ZolTest::TempDir dir;
    std::vector<Image> images;
    std::vector<Bytes> streams;
    for (int i = 0; i < 4; ++i)
    {
        // Sizes run from 40 x 20 to 43 x 23 with a seed each, so a result delivered to the wrong
        // thread cannot match.
        images.push_back(randomImage(40 + i, 20 + i, 3, 10, unsigned(20 + i)));
        streams.push_back(readFile(compressNetpbm(dir.path(), "thread" + std::to_string(i), images.back())));
    }
    std::vector<std::unique_ptr<FrameBuffer>> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // `i` is captured by value because the loop goes on while the thread runs. Each thread
            // writes only its own element and the vector is never resized, so no lock is needed.
            // An exception leaving this function would end the whole test program.
            for (int repeat = 0; repeat < 5; ++repeat) results[i].reset(decode(streams[i], nullptr));
        });
    // All threads have to finish before the results are read and before the streams they refer to
    // go away.
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < 4; ++i) expectSamples(*results[i], images[i], 6);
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
        // Lengths go up in steps of 5 from an empty stream. The loop stops short of the length
        // that lacks only the two bytes of EOC, because that one has to decode.
        const Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(length));
        EXPECT_EQ(messageOf<ZolFB::IOException>(cut, nullptr), "HTJ2K: truncated jpeg2000 image");
    }
    // Only the closing EOC missing: every tile part is there.
    std::unique_ptr<FrameBuffer> fb(decode(Bytes(stream.begin(), stream.end() - 2), nullptr));
    // The same 10-bit samples as in the whole stream, hence the shift of 6.
    expectSamples(*fb, image, 6);
}

// Calls the decoder directly with an input of its own, since closing it is the caller's business:
// a reader may still want the input after the image.
TEST(DecodeHTJ2K, TheInputIsLeftOpen)
{
    ZolTest::TempDir dir;
    const Bytes stream = readFile(compressNetpbm(dir.path(), "open", randomImage(19, 11, 1, 8, 1)));
    // Reads from the memory of `stream` without a copy, so `stream` has to outlive it.
    ojph::mem_infile input;
    input.open(stream.data(), stream.size());
    const std::unique_ptr<FrameBuffer> decoded(ZolFB::decodeHTJ2K(&input, nullptr));
    EXPECT_GT(input.tell(), 0); // a closed memory input reports 0
}
