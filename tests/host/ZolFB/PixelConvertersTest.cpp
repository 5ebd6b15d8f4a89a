// Video repacking and output-device converters, against hand-packed words.
#include <ZolFB/PixelConverters.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

uint32_t ycbcr10(uint32_t y, uint32_t cb, uint32_t cr)
{
    return y | cb << 10 | cr << 20;
}

} // namespace

TEST(PixelConverters, V210PacksSixPixelsInFourWords)
{
    // Seven pixels: one full group and one padded with the last pixel.
    std::vector<uint32_t> src;
    for (uint32_t i = 0; i < 7; ++i) src.push_back(ycbcr10(100 + i, 200, 300));
    src[1] = ycbcr10(101, 202, 302);
    std::vector<uint32_t> dst(12, 0xffffffff);
    subsample422_10bit_MP(7, 1, src.data(), dst.data(), 7 * 4, 12 * 4);
    EXPECT_EQ(dst[0], ycbcr10(201, 100, 301));         // Cb0 Y0 Cr0
    EXPECT_EQ(dst[1] & 1023, 101u);                     // Y1
    EXPECT_EQ((dst[3] >> 20) & 1023, 105u);             // Y5
    EXPECT_EQ((dst[4] >> 10) & 1023, 106u);             // Y6 of the second group
    EXPECT_EQ((dst[5]) & 1023, 106u);                   // padded with the last pixel
    EXPECT_EQ(dst[8], 0xffffffffu);                     // nothing past the groups
}

TEST(PixelConverters, UYVYAndP216)
{
    const unsigned char src[9] = {10, 100, 200, 20, 102, 202, 30, 50, 60}; // Y Cb Cr x3
    unsigned char dst[6] = {};
    subsample422_8bit_UYVY_MP(3, 1, src, dst);
    const unsigned char expected[6] = {101, 10, 201, 20, 50, 30};
    EXPECT_TRUE(std::equal(expected, expected + 6, dst));

    const uint32_t words[4] = {ycbcr10(1, 10, 20), ycbcr10(2, 12, 22), ycbcr10(3, 30, 40), ycbcr10(4, 30, 40)};
    uint16_t y[4], uv[4];
    packedYUV444_10bits_to_P216_MP(2, 2, words, y, uv, 8, 4, true);
    EXPECT_EQ(y[0], 3 << 6); // rows flipped
    EXPECT_EQ(y[3], 2 << 6);
    EXPECT_EQ(uv[0], 30 << 6);
    EXPECT_EQ(uv[2], 11 << 6);
    EXPECT_EQ(uv[3], 21 << 6);
}

TEST(PixelConverters, RGB10ReorderAndRGB12Packing)
{
    const uint32_t abgr = 3u << 30 | 0x155u << 20 | 0x0AAu << 10 | 0x3FFu;
    uint32_t rgba = 0;
    convert_ABGR10_to_RGBA10_MP(1, 1, &abgr, &rgba);
    EXPECT_EQ(rgba, 0x3FFu << 22 | 0x0AAu << 12 | 0x155u << 2 | 3u);

    const uint16_t rgb16[3] = {0xABC0, 0x1230, 0xFFFF};
    unsigned char packed[6] = {};
    convert_RGB16_to_RGB12_MP(1, 1, rgb16, packed, 6, 6);
    // 0xABC, 0x123, 0xFFF as one little-endian bit stream.
    const unsigned char expected[6] = {0xBC, 0x3A, 0x12, 0xFF, 0x0F, 0x00};
    EXPECT_TRUE(std::equal(expected, expected + 6, packed));
}

TEST(PixelConverters, SemiPlanarAndPackedVideoToPlanes)
{
    const uint16_t yPlane[4] = {1, 2, 3, 4};
    const uint16_t uvPlane[4] = {10, 20, 30, 40}; // P210: one U, V pair per row of 2 pixels
    uint16_t y[4], u[2], v[2];
    ZolFB::planarP210_to_planarYUV422P16(2, 2, yPlane, uvPlane, 4, 4, y, u, v, 4, 2, 2);
    EXPECT_EQ(y[3], 4);
    EXPECT_EQ(u[1], 30);
    EXPECT_EQ(v[1], 40);

    uint16_t u4[4], v4[4];
    const uint16_t uv444[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ZolFB::planarP416_to_planarYUV444P16(2, 2, yPlane, uv444, 4, 8, y, u4, v4, 4, 4, 4);
    EXPECT_EQ(u4[3], 7);
    EXPECT_EQ(v4[2], 6);

    const uint16_t ayuv[8] = {9, 1, 2, 3, 8, 4, 5, 6};
    uint16_t py[2], pu[2], pv[2], pa[2];
    ZolFB::packedAYUV64_to_planarYUVA16(2, 1, ayuv, py, pu, pv, pa);
    EXPECT_EQ(pa[1], 8);
    EXPECT_EQ(py[1], 4);
    EXPECT_EQ(pv[0], 3);
}
