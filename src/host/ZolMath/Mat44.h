#ifndef ZOLMATH_MAT44_H
#define ZOLMATH_MAT44_H

#include <ostream>

namespace ZolMath {

// A 4x4 matrix stored row by row; m[row][column]. Default: identity.
template <typename T>
struct Mat44
{
    T m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    Mat44() = default;

    T* operator[](int row) { return m[row]; }
    const T* operator[](int row) const { return m[row]; }

    bool operator==(const Mat44& o) const
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (m[r][c] != o.m[r][c]) return false;
        return true;
    }
    bool operator!=(const Mat44& o) const { return !(*this == o); }

    Mat44 operator*(const Mat44& o) const
    {
        Mat44 result;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                T sum = T(0);
                for (int k = 0; k < 4; ++k) sum += m[r][k] * o.m[k][c];
                result.m[r][c] = sum;
            }
        return result;
    }
};

// Printed row by row, "[a b c d]" per row, rows separated by one space.
template <typename T>
std::ostream& operator<<(std::ostream& out, const Mat44<T>& a)
{
    for (int r = 0; r < 4; ++r)
    {
        out << (r ? " [" : "[");
        for (int c = 0; c < 4; ++c) out << (c ? " " : "") << a.m[r][c];
        out << ']';
    }
    return out;
}

} // namespace ZolMath

#endif
