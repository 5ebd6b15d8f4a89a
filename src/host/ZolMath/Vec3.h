/*
 * The three-component counterpart of Vec2, with the same componentwise operators.
 */
#ifndef ZOLMATH_VEC3_H
#define ZOLMATH_VEC3_H

#include <ostream>

namespace ZolMath {

template <typename T>
struct Vec3
{
    // The initializers make a default-constructed vector zero, even though the constructor is
    // defaulted.
    T x = T(0);
    T y = T(0);
    T z = T(0);

    Vec3() = default;
    Vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    explicit Vec3(T s) : x(s), y(s), z(s) {}

    // Indices other than 0 and 1 give z, without a range check.
    T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const T& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Compares exactly, with no tolerance, so a NaN component makes a vector unequal even to
    // itself.
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }
    Vec3 operator+(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
    Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
    Vec3 operator*(T s) const { return Vec3(x * s, y * s, z * s); }
};

// Printed as "(x, y, z)".
template <typename T>
std::ostream& operator<<(std::ostream& out, const Vec3<T>& v)
{
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

} // namespace ZolMath

#endif
