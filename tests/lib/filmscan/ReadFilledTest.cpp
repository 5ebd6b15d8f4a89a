// The 8-, 12- and 16-bit readers on small byte fixtures.
#include <FilmScan/Read12Bit.h>
#include <FilmScan/Read16Bit.h>
#include <FilmScan/Read8Bit.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ZolFB;

namespace {

// Copies the first values of a plane for comparison as a whole. The count must not exceed what the
// plane holds.
template <typename T>
std::vector<T> plane(const FrameBuffer* fb, int count)
{
    return std::vector<T>(fb->pixels<T>(), fb->pixels<T>() + count);
}

} // namespace

TEST(Read16Bit, ByteOrderFollowsTheSwapFlag)
{
    // Without the swap the first byte is the low one on a little-endian host, giving 0x3412. With
    // it the first byte is the high one.
    const unsigned char data[6] = {0x12, 0x34, 0, 0, 0, 0};
    FrameBuffer little, big;
    Read16Bit::readRGB16("t", data, little, 1, 1, 6, false, false, nullptr);
    Read16Bit::readRGB16("t", data, big, 1, 1, 6, true, false, nullptr);
    EXPECT_EQ(little.pixels<uint16_t>()[0], 0x3412);
    EXPECT_EQ(big.pixels<uint16_t>()[0], 0x1234);
}

TEST(Read16Bit, SharingUsesTheDataInPlace)
{
    // The block comes from malloc because the buffer takes it over, so the test does not free it.
    auto* block = static_cast<unsigned char*>(std::malloc(6));
    const unsigned char bytes[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    std::memcpy(block, bytes, 6);
    FrameBuffer fb;
    Read16Bit::readRGB16("t", block, fb, 1, 1, 6, true, true, block);
    // The same address with swapped values means that the caller's bytes were rewritten in place.
    EXPECT_EQ(fb.pixels(), block);
    EXPECT_EQ(plane<uint16_t>(&fb, 3), (std::vector<uint16_t>{0x1234, 0x5678, 0x9ABC}));
}

TEST(Read16Bit, BudgetLeavesTheLastRowUnconverted)
{
    const int width = 2, height = 3;
    const std::vector<unsigned char> data(size_t(6 * width * height), 0xFF);
    FrameBuffer fb;
    // A row takes 12 bytes, so a budget of 35 out of 36 covers two whole rows. The third is
    // skipped entirely, not converted up to the missing byte, and stays 0 in the first and last
    // planes.
    Read16Bit::readRGB16_PLANAR("t", data.data(), fb, width, height, data.size() - 1, false);
    EXPECT_EQ(fb.scanline<uint16_t>(1)[1], 0xFFFF);
    EXPECT_EQ(fb.scanline<uint16_t>(2)[0], 0);
    EXPECT_EQ(fb.nextPlane()->nextPlane()->scanline<uint16_t>(2)[1], 0);
}

TEST(Read16Bit, RGBAWithoutFillIsOnlyReshaped)
{
    const std::vector<unsigned char> data(8, 0xFF);
    FrameBuffer fb;
    // The source is all 0xFF but the result is all 0, so with the first flag false the pixels are
    // not read and alpha is not filled either.
    Read16Bit::readRGBA16("t", data.data(), fb, 1, 1, 8, false, false, false, nullptr);
    EXPECT_EQ(fb.numChannels(), 4);
    EXPECT_EQ(fb.dataType(), FrameBuffer::USHORT);
    EXPECT_EQ(plane<uint16_t>(&fb, 4), (std::vector<uint16_t>{0, 0, 0, 0}));
}

TEST(Read8Bit, PlanarSplitsThePixels)
{
    const unsigned char data[6] = {10, 20, 30, 40, 50, 60};
    FrameBuffer fb;
    Read8Bit::readRGB8_PLANAR("t", data, fb, 2, 1, 6, false);
    EXPECT_EQ(plane<uint8_t>(&fb, 2), (std::vector<uint8_t>{10, 40}));
    EXPECT_EQ(plane<uint8_t>(fb.nextPlane(), 2), (std::vector<uint8_t>{20, 50}));
    EXPECT_EQ(plane<uint8_t>(fb.nextPlane()->nextPlane(), 2), (std::vector<uint8_t>{30, 60}));
}

TEST(Read12Bit, FilledWordsGiveTheirTopBitsInEitherByteOrder)
{
    // Both arrays hold the words 0xABC0, 0x1230 and 0xFFF0, once in each byte order. The 8-bit
    // reader gives the top byte of a word, and the 16-bit reader gives the word with its twelve
    // sample bits at the top.
    const unsigned char little[6] = {0xC0, 0xAB, 0x30, 0x12, 0xF0, 0xFF};
    const unsigned char big[6] = {0xAB, 0xC0, 0x12, 0x30, 0xFF, 0xF0};
    for (const auto& [data, swap] : {std::pair{little, false}, std::pair{big, true}})
    {
        FrameBuffer fb8, fb16;
        Read12Bit::readRGB8_PLANAR("t", data, fb8, 1, 1, 6, swap);
        Read12Bit::readRGB16_PLANAR("t", data, fb16, 1, 1, 6, swap);
        EXPECT_EQ(fb8.pixels<uint8_t>()[0], 0xAB);
        EXPECT_EQ(fb8.nextPlane()->pixels<uint8_t>()[0], 0x12);
        EXPECT_EQ(fb8.nextPlane()->nextPlane()->pixels<uint8_t>()[0], 0xFF);
        EXPECT_EQ(fb16.pixels<uint16_t>()[0], 0xABC0);
        EXPECT_EQ(fb16.nextPlane()->nextPlane()->pixels<uint16_t>()[0], 0xFFF0);
    }
}

TEST(Read12Bit, PackedSamplesRunThroughThePlanes)
{
    // Six 12-bit samples fill the 9 bytes exactly, lowest bits first. The first takes 0x21 and the
    // low half of 0x43, giving 0x321, and the second takes the high half and 0x65, giving 0x654.
    // Each is then moved up four bits, to 0x3210 and 0x6540. Samples go to the three planes in
    // turn, so the fourth, 0xCBA, starts the second pixel.
    const unsigned char data[9] = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F, 0x21};
    FrameBuffer fb;
    Read12Bit::readNoPaddingRGB16("t", data, fb, 2, 1, sizeof data, false);
    EXPECT_EQ(plane<uint16_t>(&fb, 2), (std::vector<uint16_t>{0x3210, 0xCBA0}));
    EXPECT_EQ(plane<uint16_t>(fb.nextPlane(), 2), (std::vector<uint16_t>{0x6540, 0xFED0}));
    EXPECT_EQ(plane<uint16_t>(fb.nextPlane()->nextPlane(), 2), (std::vector<uint16_t>{0x9870, 0x2100}));

    // Big-endian words: each whole word reversed first, a trailing byte kept.
    const unsigned char swapped[9] = {0x87, 0x65, 0x43, 0x21, 0x0F, 0xED, 0xCB, 0xA9, 0x21};
    FrameBuffer fromBig;
    Read12Bit::readNoPaddingRGB16("t", swapped, fromBig, 2, 1, sizeof swapped, true);
    // The reversed words must give the same samples, including the last one, which joins bits of
    // the second word with the trailing byte.
    EXPECT_EQ(plane<uint16_t>(&fromBig, 2), plane<uint16_t>(&fb, 2));
    EXPECT_EQ(plane<uint16_t>(fromBig.nextPlane()->nextPlane(), 2), (std::vector<uint16_t>{0x9870, 0x2100}));
}

TEST(Read12Bit, PackedDataStopsAtItsEnd)
{
    // 32 bits hold two whole samples and 8 bits of a third. The first pixel gets its first two
    // values, while the incomplete third and the whole second pixel stay 0.
    const unsigned char data[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    FrameBuffer fb;
    Read12Bit::readNoPaddingRGB16("t", data, fb, 2, 1, sizeof data, false);
    EXPECT_EQ(plane<uint16_t>(&fb, 2), (std::vector<uint16_t>{0xFFF0, 0}));
    EXPECT_EQ(plane<uint16_t>(fb.nextPlane(), 2), (std::vector<uint16_t>{0xFFF0, 0}));
    EXPECT_EQ(plane<uint16_t>(fb.nextPlane()->nextPlane(), 2), (std::vector<uint16_t>{0, 0}));
}
