#ifndef QZ_EXEC_VECTOR_H
#define QZ_EXEC_VECTOR_H

namespace Qz {

// N consecutive values of T: the native form of the float vector kinds, held
// in the first 4 x N bytes of a Value and laid out the same way in storage.
template <typename T, int N>
struct Vector
{
    T& operator[](int i) { return elements[i]; }
    const T& operator[](int i) const { return elements[i]; }

    T elements[N];
};

} // namespace Qz

#endif
