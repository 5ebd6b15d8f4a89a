#ifndef QZ_TYPES_ARITHMETIC_H
#define QZ_TYPES_ARITHMETIC_H

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// The language's arithmetic on native numbers, defined for every input:
// integers wrap to their width, division by zero gives 0 and the remainder
// the dividend, the most negative value divided by -1 is itself, shift counts
// are taken modulo the width of the shifted word, and floating values convert
// to integers truncated and saturated, NaN giving 0. Nothing here overflows a
// signed type or shifts by more than the word, so it is clean under UBSan.
namespace Qz::Arithmetic {

// The unsigned word integers compute in: bytes, shorts and ints in 32 bits.
template <typename T>
using Word = std::conditional_t<(sizeof(T) <= 4), uint32_t, uint64_t>;

template <typename T>
constexpr bool isInteger = std::is_integral_v<T>;

template <typename T>
T add(T a, T b)
{
    if constexpr (isInteger<T>)
        return T(Word<T>(a) + Word<T>(b));
    else
        return a + b;
}

template <typename T>
T sub(T a, T b)
{
    if constexpr (isInteger<T>)
        return T(Word<T>(a) - Word<T>(b));
    else
        return a - b;
}

template <typename T>
T mult(T a, T b)
{
    if constexpr (isInteger<T>)
        return T(Word<T>(a) * Word<T>(b));
    else
        return a * b;
}

template <typename T>
T negate(T a)
{
    if constexpr (isInteger<T>)
        return T(Word<T>(0) - Word<T>(a));
    else
        return -a;
}

template <typename T>
T div(T a, T b)
{
    if constexpr (isInteger<T>)
    {
        if (b == 0) return 0;
        if constexpr (std::is_signed_v<T>)
            if (a == std::numeric_limits<T>::min() && b == -1) return a;
        return T(a / b);
    }
    else
        return a / b;
}

template <typename T>
T mod(T a, T b)
{
    if constexpr (isInteger<T>)
    {
        if (b == 0) return a;
        if constexpr (std::is_signed_v<T>)
            if (b == -1) return 0;
        return T(a % b);
    }
    else
        return std::fmod(a, b);
}

// The count modulo the width of the word the value is shifted in.
template <typename T>
unsigned shiftCount(int64_t count)
{
    return unsigned(uint64_t(count) & (sizeof(Word<T>) * 8 - 1));
}

template <typename T>
T shiftLeft(T a, int64_t count)
{
    return T(Word<T>(a) << shiftCount<T>(count));
}

// Arithmetic for signed types (the sign fills in), logical for unsigned.
template <typename T>
T shiftRight(T a, int64_t count)
{
    if constexpr (std::is_signed_v<T>)
    {
        using Signed = std::make_signed_t<Word<T>>;
        const Signed wide = a;
        const unsigned n = shiftCount<T>(count);
        // Arithmetic shift written without shifting a negative value.
        const Signed shifted = wide < 0 ? Signed(~(~Word<T>(wide) >> n)) : Signed(Word<T>(wide) >> n);
        return T(shifted);
    }
    else
        return T(Word<T>(a) >> shiftCount<T>(count));
}

// A floating value truncated toward zero into the integer type; values
// beyond its range give the nearest end, NaN gives 0.
template <typename To, typename From>
To saturate(From value)
{
    if (std::isnan(value)) return 0;
    // 2 to the number of value bits: exact in every floating type.
    const long double limit = std::ldexp(1.0L, std::numeric_limits<To>::digits);
    if (value >= limit) return std::numeric_limits<To>::max();
    if (value <= static_cast<long double>(std::numeric_limits<To>::min()) - (std::is_signed_v<To> ? 0 : 1))
        return std::numeric_limits<To>::min();
    return To(value);
}

// The low bits of an integer: narrowing wraps.
template <typename To, typename From>
To lowBits(From value)
{
    return To(std::make_unsigned_t<To>(value));
}

} // namespace Qz::Arithmetic

#endif
