// Crop, data-type conversion, flips, plane merging, channel maps and splits.
#include <ZolFB/Operations.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using namespace ZolFB;
using FB = FrameBuffer;

namespace {

// A w x h buffer of `channels` 8-bit samples, sample (x, y, c) = 10 * y + x + 100 * c.
FB* ramp(int w, int h, int channels)
{
    // The caller owns the buffer. Samples wrap at 256, so channel 3 of pixel (1, 0) is 301 and is
    // stored as 45.
    FB* fb = new FB(w, h, channels, FB::UCHAR);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                fb->scanline<unsigned char>(y)[x * channels + c] = (unsigned char)(10 * y + x + 100 * c);
    return fb;
}

} // namespace

TEST(Operations, CropIntoCopiesTheInclusiveBox)
{
    std::unique_ptr<FB> source(ramp(6, 5, 2));
    source->newAttribute("a", 1);
    FB target;
    // The arguments are left, top, right and bottom, with both corners included: columns 1 to 3
    // and rows 2 to 4 give 3 x 3.
    cropInto(source.get(), &target, 1, 2, 3, 4);
    ASSERT_EQ(target.width(), 3);
    ASSERT_EQ(target.height(), 3);
    // Target (0, 0) is source (1, 2), so 10 * 2 + 1 = 21. Target (2, 2) in channel 1 is source (3,
    // 4), so 40 + 3 + 100 = 143.
    EXPECT_EQ(target.scanline<unsigned char>(0)[0], 21);
    EXPECT_EQ(target.scanline<unsigned char>(2)[2 * 2 + 1], 143);
    // Only pixels are cropped over; attributes have to be copied separately.
    EXPECT_FALSE(target.hasAttribute("a"));

    // In order: left of the image, right edge one past column 5, right before left, and bottom
    // edge one past row 4.
    const int bad[][4] = {{-1, 0, 2, 2}, {0, 0, 6, 2}, {3, 0, 2, 2}, {0, 4, 1, 5}};
    for (const auto& b : bad) EXPECT_THROW(cropInto(source.get(), &target, b[0], b[1], b[2], b[3]), ZolFB::Exception);
}

TEST(Operations, CropIntoCropsSampledPlanes)
{
    FB source;
    source.restructurePlanar(8, 4, {1, 2}, {1, 2}, {"Y", "C"}, FB::UCHAR);
    FB* c = source.nextPlane();
    for (int y = 0; y < c->height(); ++y)
        for (int x = 0; x < c->width(); ++x) c->scanline<unsigned char>(y)[x] = (unsigned char)(10 * y + x);
    FB target;
    // The box is given in pixels of the first plane. C is halved both ways, so columns 4 to 7
    // become 2 and 3, and rows 2 to 3 become row 1. Its first sample is therefore 10 * 1 + 2 = 12.
    cropInto(&source, &target, 4, 2, 7, 3);
    ASSERT_EQ(target.numPlanes(), 2);
    EXPECT_EQ(target.nextPlane()->width(), 2);
    EXPECT_EQ(target.nextPlane()->height(), 1);
    EXPECT_EQ(target.nextPlane()->scanline<unsigned char>(0)[0], 12);
}

TEST(Operations, CopyConvertMapsValueRanges)
{
    // Integer types spread 0 to 1 over their full range, and floating types hold the value itself.
    // So 51 / 255 = 0.2, and 0.5 * 255 = 127.5 rounds to 128. Going to an integer type, 2.5 and
    // -1.0 clamp to the ends of the range; going from float to half, 2.5 is kept.
    const struct
    {
        FB::DataType from;
        double in;
        FB::DataType to;
        double out;
    } cases[] = {
        {FB::UCHAR, 255, FB::FLOAT, 1.0},       {FB::UCHAR, 255, FB::USHORT, 65535},
        {FB::UCHAR, 51, FB::FLOAT, 0.2},        {FB::USHORT, 65535, FB::UCHAR, 255},
        {FB::USHORT, 32896, FB::UCHAR, 128},    {FB::UINT, 4294967295.0, FB::HALF, 1.0},
        {FB::FLOAT, 1.0, FB::USHORT, 65535},    {FB::FLOAT, 0.5, FB::UCHAR, 128},
        {FB::FLOAT, 2.5, FB::UCHAR, 255},       {FB::FLOAT, -1.0, FB::USHORT, 0},
        {FB::FLOAT, 2.5, FB::HALF, 2.5},        {FB::HALF, 0.25, FB::DOUBLE, 0.25},
        {FB::DOUBLE, 1.0, FB::UINT, 4294967295.0}, {FB::UCHAR, 255, FB::BIT, 1},
        {FB::UCHAR, 0, FB::UINT, 0},
    };
    // Stores the raw sample without scaling. A new source type in the table needs its own case
    // here, because the default branch writes a double.
    auto put = [](FB& fb, double v) {
        switch (fb.dataType())
        {
        case FB::UCHAR: fb.pixels<uint8_t>()[0] = uint8_t(v); break;
        case FB::USHORT: fb.pixels<uint16_t>()[0] = uint16_t(v); break;
        case FB::UINT: fb.pixels<uint32_t>()[0] = uint32_t(v); break;
        case FB::HALF: fb.pixels<half>()[0] = half(float(v)); break;
        case FB::FLOAT: fb.pixels<float>()[0] = float(v); break;
        default: fb.pixels<double>()[0] = v; break;
        }
    };
    auto get = [](const FB& fb) -> double {
        switch (fb.dataType())
        {
        // The first pixel of a bit row is the top bit of its byte.
        case FB::BIT: return fb.pixels()[0] >> 7;
        case FB::UCHAR: return fb.pixels<uint8_t>()[0];
        case FB::USHORT: return fb.pixels<uint16_t>()[0];
        case FB::UINT: return fb.pixels<uint32_t>()[0];
        case FB::HALF: return float(fb.pixels<half>()[0]);
        case FB::FLOAT: return fb.pixels<float>()[0];
        default: return fb.pixels<double>()[0];
        }
    };
    for (const auto& c : cases)
    {
        FB source(1, 1, 1, c.from);
        put(source, c.in);
        source.newAttribute("carried", 1);
        // Each row changes the type, so a new buffer comes back and the unique_ptr may own it.
        // With equal types, as below, the source itself is returned and must not be freed as a
        // copy.
        std::unique_ptr<const FB> result(copyConvert(&source, c.to));
        ASSERT_NE(result.get(), &source);
        EXPECT_EQ(result->dataType(), c.to);
        EXPECT_NEAR(get(*result), c.out, 1e-6) << FB::dataTypeName(c.from) << " " << c.in << " -> "
                                               << FB::dataTypeName(c.to);
        EXPECT_TRUE(result->hasAttribute("carried"));
    }
    FB same(1, 1, 1, FB::HALF);
    EXPECT_EQ(copyConvert(&same, FB::HALF), &same);
    // Packed formats can be read by the conversion but are refused as a target.
    EXPECT_THROW(copyConvert(&same, FB::PACKED_R10_G10_B10_X2), ZolFB::UnsupportedException);
}

TEST(Operations, CopyConvertUnpacksPackedWords)
{
    FB packed(1, 1, 3, FB::PACKED_R10_G10_B10_X2);
    // Red fills the top ten bits, green the next ten and blue the ten above the two unused low
    // bits.
    packed.pixels<uint32_t>()[0] = 1023u << 22 | 0u << 12 | 511u << 2;
    std::unique_ptr<const FB> result(copyConvert(&packed, FB::FLOAT));
    const float* p = result->pixels<float>();
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], 0.0f);
    EXPECT_FLOAT_EQ(p[2], 511.0f / 1023.0f);
}

TEST(Operations, FlipAndFlopEveryPlane)
{
    std::unique_ptr<FB> fb(ramp(3, 2, 2));
    FB* plane = new FB(2, 1, 1, FB::USHORT);
    plane->pixels<uint16_t>()[0] = 1;
    plane->pixels<uint16_t>()[1] = 2;
    // The chain now owns the plane, so the raw pointer stays usable only as long as fb lives.
    fb->appendPlane(plane);

    flip(fb.get());
    // Row 0 now holds the former row 1, which starts with 10. The former row 0 has moved down, and
    // its second sample is channel 1 with 100.
    EXPECT_EQ(fb->scanline<unsigned char>(0)[0], 10);
    EXPECT_EQ(fb->scanline<unsigned char>(1)[1], 100);
    flop(fb.get());
    // Pixels swap places but the channels inside a pixel keep their order: the old pixel 2 (12,
    // 112) comes first, and pixel 2 now starts with 10.
    EXPECT_EQ(fb->scanline<unsigned char>(0)[0], 12);
    EXPECT_EQ(fb->scanline<unsigned char>(0)[1], 112);
    EXPECT_EQ(fb->scanline<unsigned char>(0)[4], 10);
    // The second plane went from 1, 2 to 2, 1, so the mirroring reaches it too; with a single row,
    // flip could not change it.
    EXPECT_EQ(plane->pixels<uint16_t>()[0], 2);

    // Bits and 4:2:2 pairs mirror exactly.
    FB bits(10, 1, 1, FB::BIT);
    bits.pixels()[0] = 0xC0; // pixels 0 and 1 set
    bits.pixels()[1] = 0x00;
    // Ten pixels leave six unused bits in the second byte. Mirroring must count from pixel 9 and
    // not from the end of the byte, otherwise the two set bits would land in the padding.
    flop(&bits);
    EXPECT_EQ(bits.pixels()[0], 0x00);
    EXPECT_EQ(bits.pixels()[1], 0xC0); // pixels 8 and 9
    FB pairs(4, 1, 3, FB::PACKED_Cb8_Y8_Cr8_Y8);
    // Four bytes Cb, Y, Cr, Y describe two pixels. The pairs change places and the two Y values
    // swap inside each pair, but Cb and Cr keep their slots, so 3, 12, 4, 13 becomes 3, 13, 4, 12
    // at the front.
    const unsigned char row[8] = {1, 10, 2, 11, 3, 12, 4, 13};
    std::copy(row, row + 8, pairs.pixels());
    flop(&pairs);
    const unsigned char mirrored[8] = {3, 13, 4, 12, 1, 11, 2, 10};
    EXPECT_TRUE(std::equal(mirrored, mirrored + 8, pairs.pixels()));
}

TEST(Operations, MergePlanesResamplesToTheFirstPlane)
{
    FB fb;
    fb.restructurePlanar(4, 2, {1, 2}, {1, 2}, {"Y", "C"}, FB::UCHAR, FB::TOPLEFT);
    fb.setYUV(true);
    fb.newAttribute("kept", 1);
    FB* c = fb.nextPlane();
    c->pixels()[0] = 50;
    c->pixels()[1] = 60;
    fb.pixels()[3] = 7;
    const FB::StringVector alphaName = {"A"};
    FB* alpha = new FB(4, 2, 1, FB::FLOAT, nullptr, &alphaName);
    alpha->pixels<float>()[5] = 0.5f;
    fb.appendPlane(alpha);

    std::unique_ptr<const FB> merged(mergePlanes(&fb));
    ASSERT_EQ(merged->numPlanes(), 1);
    EXPECT_EQ(merged->channelNames(), (FB::StringVector{"Y", "C", "A"}));
    EXPECT_EQ(merged->dataType(), FB::FLOAT); // widest of 8-bit and float
    EXPECT_TRUE(merged->isYUV());
    EXPECT_TRUE(merged->hasAttribute("kept"));
    EXPECT_EQ(merged->orientation(), FB::TOPLEFT);
    const float* p = merged->pixels<float>();
    // C is 2 x 1, so each sample is repeated over a 2 x 2 block without interpolation: 50 for the
    // left half and 60 for the right half of both rows.
    const float expectedC[8] = {50, 50, 60, 60, 50, 50, 60, 60};
    // Merging to float scales 8-bit samples to 0 to 1; multiplying by 255 gets the original number
    // back.
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(p[i * 3 + 1] * 255.0f, expectedC[i]) << i;
    EXPECT_FLOAT_EQ(p[3 * 3] * 255.0f, 7.0f);
    EXPECT_FLOAT_EQ(p[5 * 3 + 2], 0.5f);

    FB single(2, 2, 3, FB::UCHAR);
    // With a single plane there is nothing to merge and the argument itself comes back, so callers
    // must compare pointers before deleting.
    EXPECT_EQ(mergePlanes(&single), &single);
}

TEST(Operations, ChannelMapAndSplit)
{
    std::unique_ptr<FB> fb(ramp(2, 2, 4));
    // The list sets the order of the new channels and may name a source channel twice.
    std::unique_ptr<FB> mapped(channelMap(fb.get(), {"B", "R", "R"}));
    EXPECT_EQ(mapped->channelNames(), (FB::StringVector{"B", "R", "R"}));
    // Index 3 is the first channel of pixel (1, 1), now B: 10 + 1 + 200 = 211. The next sample is
    // R, which is 11.
    EXPECT_EQ(mapped->scanline<unsigned char>(1)[3], 211);
    EXPECT_EQ(mapped->scanline<unsigned char>(1)[4], 11);
    // An unknown name and an empty list are both errors; no channel is filled in silently.
    EXPECT_THROW(channelMap(fb.get(), {"R", "Q"}), ZolFB::Exception);
    EXPECT_THROW(channelMap(fb.get(), {}), ZolFB::Exception);

    std::vector<FB*> raw = split(fb.get());
    const ZolTest::OwnedFrameBuffers parts = ZolTest::own(raw);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[3]->channelNames(), FB::StringVector{"A"});
    // Each part holds one channel, so index 1 is pixel (1, 0) of A: 301 wraps to 45.
    EXPECT_EQ(parts[3]->pixels()[1], 301 % 256);
}
