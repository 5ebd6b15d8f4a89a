/*
 * A four-component value type with indexing, exact comparison and printing, but without the
 * arithmetic operators of Vec2 and Vec3.
 */
#ifndef ZOLMATH_VEC4_H
#define ZOLMATH_VEC4_H

#include <ostream>

namespace ZolMath {

template <typename T>
struct Vec4
{
    T x = T(0);
    T y = T(0);
    T z = T(0);
    T w = T(0);

    Vec4() = default;
    Vec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Fills w as well, so Vec4(1) is (1, 1, 1, 1).
    explicit Vec4(T s) : x(s), y(s), z(s), w(s) {}

    // Indices other than 0, 1 and 2 give w, unchecked.
    T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const T& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vec4& o) const { return !(*this == o); }
};

// Printed as "(x, y, z, w)".
template <typename T>
std::ostream& operator<<(std::ostream& out, const Vec4<T>& v)
{
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

} // namespace ZolMath

#endif
