/*
 * A small value type for two numbers, with componentwise arithmetic and access by name or index.
 */
#ifndef ZOLMATH_VEC2_H
#define ZOLMATH_VEC2_H

#include <ostream>

namespace ZolMath {

// A two-component vector; Vec2<int> is the host's two-int vector.
template <typename T>
struct Vec2
{
    T x = T(0);
    T y = T(0);

    Vec2() = default;
    Vec2(T x_, T y_) : x(x_), y(y_) {}
    // Explicit, so a lone number does not silently become a vector: v + 1 does not compile.
    explicit Vec2(T s) : x(s), y(s) {}

    // Index 0 gives x and any other value y; there is no range check.
    T& operator[](int i) { return i == 0 ? x : y; }
    const T& operator[](int i) const { return i == 0 ? x : y; }

    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator*(T s) const { return Vec2(x * s, y * s); }
};

// Printed as "(x, y)".
template <typename T>
std::ostream& operator<<(std::ostream& out, const Vec2<T>& v)
{
    return out << '(' << v.x << ", " << v.y << ')';
}

} // namespace ZolMath

#endif
