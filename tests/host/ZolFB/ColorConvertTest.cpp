// Conversion to linear Rec. 709 RGB: transfer functions, YUV, Y-RY-BY, primaries, packed words.
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Operations.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace ZolFB;
using FB = FrameBuffer;

namespace {

// Converts a buffer that needs work and checks what must hold for each such result: a new buffer,
// tagged as linear Rec. 709, without explicit primaries and in RGB. The caller gets ownership. Use
// it only where a conversion is due, because otherwise the function returns its argument, and the
// unique_ptr would then delete a buffer it does not own.
std::unique_ptr<const FB> converted(const FB& fb)
{
    const FB* result = convertToLinearRGB709(&fb);
    EXPECT_NE(result, &fb);
    EXPECT_EQ(result->transferFunction(), ColorSpace::Linear());
    EXPECT_EQ(result->primaryColorSpace(), ColorSpace::Rec709());
    EXPECT_FALSE(result->hasPrimaries());
    EXPECT_FALSE(result->isYUV() || result->isYRYBY());
    return std::unique_ptr<const FB>(result);
}

} // namespace

TEST(ConvertToLinearRGB709, NothingToDoReturnsTheArgument)
{
    FB fb(2, 2, 3, FB::FLOAT);
    // An untagged float RGB buffer counts as linear Rec. 709 already. Callers must compare the
    // pointers before they delete the result.
    EXPECT_EQ(convertToLinearRGB709(&fb), &fb);
    fb.setTransferFunction(ColorSpace::Linear());
    fb.setPrimaryColorSpace(ColorSpace::Rec709());
    EXPECT_EQ(convertToLinearRGB709(&fb), &fb);
}

TEST(ConvertToLinearRGB709, TransferFunctions)
{
    // The sRGB and Rec. 709 rows cover both pieces of each curve. 0.5 lies on the power part, for
    // sRGB ((0.5 + 0.055) / 1.055)^2.4 = 0.2140, while 0.02 and 0.05 lie on the straight part near
    // black and are simply divided. For Cineon, code 685 is white and code 95 is black.
    const struct
    {
        const std::string& (*name)();
        // 0 means that no gamma attribute is set on the buffer.
        float gamma;
        double in, out;
    } cases[] = {
        {&ColorSpace::sRGB, 0, 0.5, 0.2140411},
        {&ColorSpace::sRGB, 0, 0.02, 0.02 / 12.92},
        {&ColorSpace::Rec709, 0, 0.5, 0.2595894},
        {&ColorSpace::Rec709, 0, 0.05, 0.05 / 4.5},
        {&ColorSpace::Gamma, 2.2f, 0.5, 0.2176376},
        {&ColorSpace::Gamma, 0, 0.5, 0.2176376}, // 2.2 when no gamma is given
        {&ColorSpace::Gamma, 1.8f, 0.5, 0.2871746},
        {&ColorSpace::CineonLog, 0, 685.0 / 1023.0, 1.0},
        {&ColorSpace::CineonLog, 0, 95.0 / 1023.0, 0.0},
    };
    for (const auto& c : cases)
    {
        FB fb(1, 1, 4, FB::FLOAT);
        // Alpha gets the same value as the colours, so a curve wrongly applied to it would show.
        for (int i = 0; i < 4; ++i) fb.pixels<float>()[i] = float(c.in);
        fb.setTransferFunction(c.name());
        // ColorSpace::Gamma() serves twice: as the transfer function's name and as the name of the
        // attribute that holds the exponent.
        if (c.gamma > 0) fb.newAttribute(ColorSpace::Gamma(), c.gamma);
        auto result = converted(fb);
        const float* p = result->pixels<float>();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.out, 1e-5) << c.name() << " " << c.in;
        EXPECT_FLOAT_EQ(p[3], float(c.in)) << "alpha stays";
    }
}

TEST(ConvertToLinearRGB709, IntegerBecomesFloatAndHalfStaysHalf)
{
    FB bytes(1, 1, 3, FB::UCHAR);
    bytes.pixels()[0] = 255;
    bytes.setTransferFunction(ColorSpace::sRGB());
    auto fromBytes = converted(bytes);
    EXPECT_EQ(fromBytes->dataType(), FB::FLOAT);
    // 255 is first scaled to 1.0, and the sRGB curve maps 1.0 to itself.
    EXPECT_FLOAT_EQ(fromBytes->pixels<float>()[0], 1.0f);

    FB halves(1, 1, 3, FB::HALF);
    halves.pixels<half>()[0] = half(0.5f);
    halves.setTransferFunction(ColorSpace::Gamma());
    auto fromHalves = converted(halves);
    EXPECT_EQ(fromHalves->dataType(), FB::HALF);
    // The tolerance is wider than in the float cases because half values near 0.2 are about 0.0001
    // apart.
    EXPECT_NEAR(float(fromHalves->pixels<half>()[0]), 0.2176, 1e-3);
}

TEST(ConvertToLinearRGB709, VideoRangeYUV)
{
    // Video range puts black at Y = 16 and white at 235, with chroma centred on 128. For the red
    // row, Y = (63 - 16) / 219 = 0.215 and V = (240 - 128) / 224 = 0.5, so R = 0.215 + 1.5748 *
    // 0.5 = 1.00.
    const struct
    {
        unsigned char y, u, v;
        float r, g, b;
    } cases[] = {
        {235, 128, 128, 1, 1, 1},
        {16, 128, 128, 0, 0, 0},
        {63, 102, 240, 1, 0, 0}, // Rec. 709 red
    };
    for (const auto& c : cases)
    {
        FB fb;
        // Y is 2 x 1, while U and V are subsampled to one sample that both pixels share.
        fb.restructurePlanar(2, 1, {1, 2, 2}, {1, 1, 1}, {"Y", "U", "V"}, FB::UCHAR);
        fb.setYUV(true);
        fb.setConversion(ColorSpace::Rec709());
        fb.pixels()[0] = fb.pixels()[1] = c.y;
        fb.nextPlane()->pixels()[0] = c.u;
        fb.nextPlane()->nextPlane()->pixels()[0] = c.v;
        auto result = converted(fb);
        ASSERT_EQ(result->numPlanes(), 1);
        EXPECT_EQ(result->channelNames(), (FB::StringVector{"R", "G", "B"}));
        const float* p = result->pixels<float>();
        // Indices 3 to 5 are the second pixel, so this also checks that the single chroma sample
        // reaches beyond the first one.
        EXPECT_NEAR(p[3], c.r, 0.02);
        EXPECT_NEAR(p[4], c.g, 0.02);
        EXPECT_NEAR(p[5], c.b, 0.02);
    }
}

TEST(ConvertToLinearRGB709, LuminanceChroma)
{
    FB fb;
    fb.restructurePlanar(2, 2, {1, 2, 2}, {1, 2, 2}, {"Y", "RY", "BY"}, FB::FLOAT);
    fb.setYRYBY(true);
    for (int i = 0; i < 4; ++i) fb.pixels<float>()[i] = 0.5f;
    // RY stores (R - Y) / Y, so 1.0 with Y = 0.5 gives R = 0.5 * (1 + 1) = 1.0. In the same way BY
    // = 0 gives B = Y = 0.5. Each chroma plane has one sample for all four pixels.
    fb.nextPlane()->pixels<float>()[0] = 1.0f; // R = 2 Y
    fb.nextPlane()->nextPlane()->pixels<float>()[0] = 0.0f;
    auto result = converted(fb);
    const float* p = result->pixels<float>();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(p[i * 3 + 0], 1.0f);
        EXPECT_FLOAT_EQ(p[i * 3 + 2], 0.5f);
        // Green is not stored; it is solved from Y = 0.2126 R + 0.7152 G + 0.0722 B, here 0.2513 /
        // 0.7152 = 0.351.
        EXPECT_NEAR(p[i * 3 + 1], (0.5 - 0.2126 - 0.0722 * 0.5) / 0.7152, 1e-3);
    }
}

TEST(ConvertToLinearRGB709, PrimariesAreConverted)
{
    FB fb(1, 3, 3, FB::FLOAT);
    fb.setPrimaries(0.3127f, 0.329f, 0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f); // Rec. 2020
    std::fill(fb.pixels<float>(), fb.pixels<float>() + 9, 0.0f);
    // The buffer is one pixel wide and three high, so a step of four floats moves down one pixel
    // and on by one channel.
    for (int i = 0; i < 3; ++i) fb.pixels<float>()[i * 4] = 1.0f;                    // pure R, G, B
    auto result = converted(fb);
    const float* p = result->pixels<float>();
    // Row i is what pure primary i becomes. Rec. 2020 is the wider gamut, so its primaries fall
    // outside Rec. 709 and the negative values must survive unclamped. Each column adds up to
    // about 1, which keeps white white: 1.6605 - 0.5876 - 0.0728 = 1.0001.
    const double expected[3][3] = {{1.6605, -0.1246, -0.0182}, {-0.5876, 1.1329, -0.1006}, {-0.0728, -0.0083, 1.1187}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[i * 3 + c], expected[i][c], 2e-3) << i << " " << c;
}

TEST(ConvertToLinearRGB709, PackedWordsAreUnpacked)
{
    FB fb(1, 1, 3, FB::PACKED_X2_B10_G10_R10);
    // Red sits in the lowest ten bits of this format. The packed type alone makes a conversion
    // necessary, although no colour space is set.
    fb.pixels<uint32_t>()[0] = 1023u; // R only
    auto result = converted(fb);
    EXPECT_EQ(result->dataType(), FB::FLOAT);
    EXPECT_FLOAT_EQ(result->pixels<float>()[0], 1.0f);
    EXPECT_FLOAT_EQ(result->pixels<float>()[1], 0.0f);
}

TEST(LogCCurve, PublishedCurveAtEI800AndGreyEverywhere)
{
    LogCCurveParams p;
    getLogCCurveParams(p, nullptr, 800);
    EXPECT_NEAR(p.cutPoint, 0.010591, 1e-6);
    EXPECT_NEAR(p.encodingGain, 0.247190, 1e-6);
    EXPECT_NEAR(p.encodingOffset, 0.385537, 1e-6);
    EXPECT_NEAR(p.linearSlope, 5.367655, 1e-4);
    EXPECT_NEAR(p.linearOffset, 0.092809, 1e-6);
    EXPECT_NEAR(p.blackOffset, 0.052272, 1e-6);
    // At the other exposure indexes two properties are checked instead of constants: 18 % grey
    // always encodes to 400 / 1023 = 0.391, and the straight segment meets linearCutPoint at
    // cutPoint. For index 800 that is 5.367655 * 0.010591 + 0.092809 = 0.1497.
    for (float ei : {160.0f, 800.0f, 3200.0f})
    {
        getLogCCurveParams(p, nullptr, ei);
        const double grey = p.encodingGain * std::log10(0.18 / p.graySignal + p.blackOffset) + p.encodingOffset;
        EXPECT_NEAR(grey, 400.0 / 1023.0, 1e-6) << ei;
        EXPECT_NEAR(p.linearSlope * p.cutPoint + p.linearOffset, p.linearCutPoint, 1e-6) << ei;
    }
    // An exposure index of zero is rejected with an exception.
    EXPECT_THROW(getLogCCurveParams(p, nullptr, 0), ZolFB::Exception);
}
