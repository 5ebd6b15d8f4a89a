#ifndef ZOL_RGBE_RGBEPIXEL_H
#define ZOL_RGBE_RGBEPIXEL_H

namespace ZolFB {
namespace RGBE {

// One pixel of a Radiance file: red, green and blue mantissas sharing the
// exponent byte E, worth mantissa x 2^(E - 136); E = 0 is black.
void rgbeToFloat(const unsigned char* rgbe, float* rgb);

// The pixel nearest below `rgb` (the mantissas are truncated). Values below
// 1e-32 are black; negative and NaN components count as 0, and components
// beyond the largest value a pixel holds (infinity included) as that value,
// so that no value wraps the exponent byte round to black.
void floatToRGBE(const float* rgb, unsigned char* rgbe);

} // namespace RGBE
} // namespace ZolFB

#endif
