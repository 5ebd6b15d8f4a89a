#ifndef QZ_TYPES_HALFBITS_H
#define QZ_TYPES_HALFBITS_H

#include <Imath/half.h>

#include <cstdint>

// Half values travel as their 16-bit patterns. Every computation widens them
// to float exactly and rounds the float result back to half (to nearest, ties
// to even), as Imath does: widening is one lookup in Imath's table, narrowing
// a few integer operations on the float's bits.
namespace Qz::HalfBits {

inline float widen(int16_t bits)
{
    return imath_half_to_float_table[uint16_t(bits)].f;
}

inline int16_t narrow(float value)
{
    return int16_t(imath_float_to_half(value));
}

} // namespace Qz::HalfBits

#endif
