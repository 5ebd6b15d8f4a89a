// The 10-bit packed-pixel readers on small word fixtures.
#include <FilmScan/Read10Bit.h>

#include <ZolTest/CapturedOutput.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace ZolFB;

namespace {

// Red sits in bits 31-22, green in 21-12 and blue in 11-2, with the two lowest bits left 0.
// Arguments must stay below 1024 or they spill into the neighbouring channel. word(1023, 0, 0) is
// 0xFFC00000.
uint32_t word(unsigned r, unsigned g, unsigned b) { return r << 22 | g << 12 | b << 2; }

std::vector<unsigned char> bytesOf(const std::vector<uint32_t>& words, bool bigEndian = false)
{
    std::vector<unsigned char> out(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i)
    {
        // memcpy stores the host's byte order, so the swap yields big-endian data on a
        // little-endian host. Tests that ask for it also pass true as the reader's swap flag.
        const uint32_t w = bigEndian ? __builtin_bswap32(words[i]) : words[i];
        std::memcpy(&out[i * 4], &w, 4);
    }
    return out;
}

// A sample stream packed three to a word (first sample in bits 31-22).
std::vector<uint32_t> packSamples(const std::vector<unsigned>& samples)
{
    // The division rounds up: 16 samples take 6 words, and the unused places in the last word stay
    // 0.
    std::vector<uint32_t> words((samples.size() + 2) / 3, 0);
    for (size_t i = 0; i < samples.size(); ++i) words[i / 3] |= samples[i] << (22 - 10 * (i % 3));
    return words;
}

} // namespace

TEST(Read10Bit, ConversionsAtTheEdges)
{
    struct Case
    {
        unsigned v;
        uint8_t to8;
        uint16_t to16;
    };
    // The 16-bit values are v * 65535 / 1023 cut to an integer: 512 gives 32799.53 and so 32799.
    // The 8-bit values are not that formula scaled down, nor its rounding: 1019 * 255 / 1023 is
    // just above 254, yet 255 is expected.
    const Case cases[] = {{0, 0, 0}, {1, 0, 64}, {2, 0, 128}, {3, 1, 192}, {512, 128, 32799},
                          {1018, 254, 65214}, {1019, 255, 65278}, {1022, 255, 65470}, {1023, 255, 65535}};
    for (const Case& c : cases)
    {
        // The value goes into red and blue with green at 0, so both ends of the word are tested
        // and a leak into green would show.
        const auto data = bytesOf({word(c.v, 0, c.v)});
        FrameBuffer fb8, fb16;
        Read10Bit::readRGB8("t", data.data(), fb8, 1, 1, data.size(), false);
        Read10Bit::readRGB16("t", data.data(), fb16, 1, 1, data.size(), false);
        EXPECT_EQ(fb8.pixels<uint8_t>()[0], c.to8) << c.v;
        EXPECT_EQ(fb8.pixels<uint8_t>()[2], c.to8) << c.v;
        EXPECT_EQ(fb16.pixels<uint16_t>()[0], c.to16) << c.v;
        EXPECT_EQ(fb16.pixels<uint16_t>()[1], 0);
    }
}

TEST(Read10Bit, EveryOneWordLayoutUnpacksTheSameWord)
{
    // Only red is set, so a wrong byte order or swapped channels would put the full value
    // elsewhere.
    const auto big = bytesOf({word(1023, 0, 0)}, true);
    FrameBuffer planar8, planar16, rgba8, rgba16, bgr;
    Read10Bit::readRGB8_PLANAR("t", big.data(), planar8, 1, 1, 4, true);
    Read10Bit::readRGB16_PLANAR("t", big.data(), planar16, 1, 1, 4, true);
    // The false before the swap flag says that the data has no alpha samples. One word is then one
    // pixel, and alpha is filled with full scale, 255 here and 65535 in the 16-bit reader.
    Read10Bit::readRGBA8("t", big.data(), rgba8, 1, 1, 4, false, true);
    Read10Bit::readRGBA16("t", big.data(), rgba16, 1, 1, 4, false, true);
    Read10Bit::readA2_BGR10("t", big.data(), bgr, 1, 1, 4, true);

    ASSERT_EQ(planar8.numPlanes(), 3);
    EXPECT_EQ(planar8.channelName(0), "R");
    EXPECT_EQ(planar8.nextPlane()->nextPlane()->channelName(0), "B");
    EXPECT_EQ(planar8.pixels<uint8_t>()[0], 255);
    EXPECT_EQ(planar8.nextPlane()->pixels<uint8_t>()[0], 0);
    EXPECT_EQ(planar16.pixels<uint16_t>()[0], 65535);
    EXPECT_EQ((std::vector<uint8_t>(rgba8.pixels<uint8_t>(), rgba8.pixels<uint8_t>() + 4)),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<uint16_t>(rgba16.pixels<uint16_t>(), rgba16.pixels<uint16_t>() + 4)),
              (std::vector<uint16_t>{65535, 0, 0, 65535}));
    EXPECT_EQ(bgr.dataType(), FrameBuffer::PACKED_X2_B10_G10_R10);
    // In this layout red moves to the lowest ten bits, so full red reads as 0x3FF.
    EXPECT_EQ(bgr.pixels<uint32_t>()[0], 0x3FFu);
    for (const FrameBuffer* fb : {&planar8, &planar16, &rgba8, &rgba16, &bgr})
        EXPECT_EQ(fb->orientation(), FrameBuffer::TOPLEFT);
}

TEST(Read10Bit, BudgetStopsAtTheFirstIncompleteRow)
{
    // 2 x 2 pixels, all white; the budget decides which rows are converted.
    const auto data = bytesOf(std::vector<uint32_t>(4, word(1023, 1023, 1023)));
    struct Case
    {
        size_t bytes;
        uint8_t lastRow;
    };
    // A row is two words, or 8 bytes. A budget of 15 covers only the first row and leaves the
    // second at 0, while 16 covers both. A budget of 0 sets no limit, so everything is converted.
    for (const Case& c : {Case{15, 0}, Case{16, 255}, Case{0, 255}})
    {
        FrameBuffer fb;
        Read10Bit::readRGB8("t", data.data(), fb, 2, 2, c.bytes, false);
        EXPECT_EQ(fb.scanline<uint8_t>(0)[0], 255) << c.bytes;
        // Index 5 is the blue of the row's second pixel, the last value a full conversion writes.
        EXPECT_EQ(fb.scanline<uint8_t>(1)[5], c.lastRow) << c.bytes;
    }
}

TEST(Read10Bit, RGB10_A2KeepsTheWordsAndOnlyFixesTheirByteOrder)
{
    // The lowest bit lies outside the three samples. Finding it again shows that the words were
    // kept whole and not unpacked and rebuilt.
    const uint32_t w = word(100, 200, 300) | 1;
    auto big = bytesOf({w, w}, true);
    FrameBuffer copied;
    Read10Bit::readRGB10_A2("t", big.data(), copied, 2, 1, big.size(), true, false, nullptr);
    EXPECT_EQ(copied.dataType(), FrameBuffer::PACKED_R10_G10_B10_X2);
    EXPECT_EQ(copied.pixels<uint32_t>()[1], w);

    // Sharing: the buffer uses (and frees) the caller's allocation.
    auto* block = static_cast<unsigned char*>(std::malloc(big.size()));
    std::memcpy(block, big.data(), big.size());
    FrameBuffer shared;
    Read10Bit::readRGB10_A2("t", block, shared, 2, 1, big.size(), true, true, block);
    // The address is unchanged while the words read correctly, so the byte swap was done inside
    // the caller's block.
    EXPECT_EQ(shared.pixels(), block);
    EXPECT_EQ(shared.pixels<uint32_t>()[0], w);
}

TEST(Read10Bit, PackedRGBALayoutsFollowTheByteCount)
{
    // 4 x 2 pixels: 16 samples per row, 5 whole words and one sample left over.
    const int width = 4, height = 2;
    std::vector<unsigned> row;
    // The samples run from 3 to 903, all different and below 1024, so one that lands in the wrong
    // place is noticed.
    for (unsigned i = 0; i < 16; ++i) row.push_back(i * 60 + 3);

    struct Case
    {
        Read10Bit::RGBALayout layout;
        size_t bytes;
        bool lastAlphaWritten;
    };
    // Truncated rows take 5 words each, 40 bytes in all. RunOn packs 32 samples without a break
    // into 11 words, 44 bytes. Standard rounds each row up to 6 words, 48 bytes.
    const Case cases[] = {{Read10Bit::RGBALayout::Truncated, 40, false},
                          {Read10Bit::RGBALayout::RunOn, 44, true},
                          {Read10Bit::RGBALayout::Standard, 48, true}};
    for (const Case& c : cases)
    {
        std::vector<uint32_t> words;
        if (c.layout == Read10Bit::RGBALayout::RunOn)
        {
            // The second row starts in the middle of the sixth word, right after the first row's
            // last sample.
            std::vector<unsigned> both = row;
            both.insert(both.end(), row.begin(), row.end());
            words = packSamples(both);
        }
        else
            for (int y = 0; y < height; ++y)
            {
                std::vector<unsigned> samples = row;
                // Dropping the sixteenth sample takes away the alpha of the row's last pixel.
                if (c.layout == Read10Bit::RGBALayout::Truncated) samples.resize(15);
                const auto packed = packSamples(samples);
                words.insert(words.end(), packed.begin(), packed.end());
            }
        const auto data = bytesOf(words);
        ASSERT_EQ(data.size(), c.bytes);
        EXPECT_EQ(Read10Bit::rgbaLayout(width, height, c.bytes), c.layout);
        EXPECT_EQ(Read10Bit::rgbaLayoutBytes(c.layout, width, height), c.bytes);

        ZolTest::CapturedOutput output;
        FrameBuffer fb;
        Read10Bit::readRGBA16("scan.dpx", data.data(), fb, width, height, c.bytes, true, false);
        const std::string out = output.text();
        EXPECT_EQ(out.empty(), c.layout == Read10Bit::RGBALayout::Standard) << out;
        if (c.layout != Read10Bit::RGBALayout::Standard)
        {
            EXPECT_NE(out.find("INFO: scan.dpx is not following the DPX spec\n"), std::string::npos);
        }

        // The first 15 samples are present in each layout, so they are compared without regard to
        // the case.
        for (int y = 0; y < height; ++y)
            for (int s = 0; s < 15; ++s)
                EXPECT_EQ(fb.scanline<uint16_t>(y)[s], uint16_t(row[s] * 65535u / 1023u)) << y << " " << s;
        // Truncated data has no sixteenth sample, so that alpha stays 0. In the other layouts 903
        // becomes 57847.
        EXPECT_EQ(fb.scanline<uint16_t>(1)[15], c.lastAlphaWritten ? uint16_t(row[15] * 65535u / 1023u) : 0);
    }
}

TEST(Read10Bit, Video422SamplesGoToTheirPlanes)
{
    // Width 4: Cb Y Cr Y Cb Y Cr Y per row, three words with the last one partly used.
    const std::vector<unsigned> row = {40, 400, 80, 404, 120, 408, 160, 412};
    std::vector<uint32_t> words;
    for (int y = 0; y < 2; ++y)
    {
        const auto packed = packSamples(row);
        words.insert(words.end(), packed.begin(), packed.end());
    }
    const auto data = bytesOf(words);
    FrameBuffer fb;
    // Luma goes to the first plane, Cb to the second and Cr to the third. In these rows each value
    // comes out as a quarter of its sample, such as 400 to 100.
    Read10Bit::readYCrYCb8_422_PLANAR("t", data.data(), fb, 4, 2, data.size(), false);
    ASSERT_EQ(fb.numPlanes(), 3);
    const FrameBuffer* u = fb.nextPlane();
    const FrameBuffer* v = u->nextPlane();
    // Each chroma pair serves two pixels, which halves the width of its planes.
    EXPECT_EQ(u->width(), 2);
    for (int y = 0; y < 2; ++y)
    {
        EXPECT_EQ((std::vector<uint8_t>(fb.scanline<uint8_t>(y), fb.scanline<uint8_t>(y) + 4)),
                  (std::vector<uint8_t>{100, 101, 102, 103}));
        EXPECT_EQ(u->scanline<uint8_t>(y)[0], 10);
        EXPECT_EQ(u->scanline<uint8_t>(y)[1], 30);
        EXPECT_EQ(v->scanline<uint8_t>(y)[0], 20);
        EXPECT_EQ(v->scanline<uint8_t>(y)[1], 40);
    }
}

TEST(Read10Bit, EmptyImagesAreReshapedOnly)
{
    FrameBuffer fb;
    // With a side of 0 the null data must not be read, yet the channels or planes still have to be
    // set up.
    Read10Bit::readRGBA8("t", nullptr, fb, 0, 3, 4, true, false);
    EXPECT_EQ(fb.width(), 0);
    EXPECT_EQ(fb.numChannels(), 4);
    Read10Bit::readRGB16_PLANAR("t", nullptr, fb, 5, 0, 4, false);
    EXPECT_EQ(fb.numPlanes(), 3);
}
