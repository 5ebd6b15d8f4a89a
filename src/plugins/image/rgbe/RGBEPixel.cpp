/*
 * Converts single pixels between three floats and four bytes with a shared exponent. Decoding
 * multiplies by a scale from a table built on first use; encoding clamps first, so that the
 * exponent fits its byte.
 */
#include "RGBEPixel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ZolFB {
namespace RGBE {

namespace {

// 2^(E - 136) for every exponent byte, 0 for E = 0.
const std::array<float, 256>& exponentScales()
{
    static const std::array<float, 256> scales = [] {
        std::array<float, 256> s{};
        for (int e = 1; e < 256; ++e) s[size_t(e)] = std::ldexp(1.0f, e - 136);
        return s;
    }();
    return scales;
}

// The largest value a pixel holds: mantissa 255 with exponent byte 255.
const float largestValue = std::ldexp(255.0f, 255 - 136);

// The comparison is false for NaN, which therefore ends as 0.
float encodable(float v) { return v > 0.0f ? std::min(v, largestValue) : 0.0f; }

} // namespace

void rgbeToFloat(const unsigned char* rgbe, float* rgb)
{
    const float scale = exponentScales()[rgbe[3]];
    rgb[0] = float(rgbe[0]) * scale;
    rgb[1] = float(rgbe[1]) * scale;
    rgb[2] = float(rgbe[2]) * scale;
}

void floatToRGBE(const float* rgb, unsigned char* rgbe)
{
    const float r = encodable(rgb[0]), g = encodable(rgb[1]), b = encodable(rgb[2]);
    const float m = std::max(r, std::max(g, b));
    if (m < 1e-32f)
    {
        rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
        return;
    }
    int e;
    // The scale is 2^(8 - e), which puts the largest component in 128 to 255. For 1.0, e is 1 and
    // the scale 128, giving mantissa 128 and exponent byte 129.
    const float scale = std::frexp(m, &e) * 256.0f / m;
    rgbe[0] = static_cast<unsigned char>(r * scale);
    rgbe[1] = static_cast<unsigned char>(g * scale);
    rgbe[2] = static_cast<unsigned char>(b * scale);
    rgbe[3] = static_cast<unsigned char>(e + 128);
}

} // namespace RGBE
} // namespace ZolFB
