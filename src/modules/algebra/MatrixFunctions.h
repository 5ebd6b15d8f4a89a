#ifndef QZ_ALGEBRA_MATRIXFUNCTIONS_H
#define QZ_ALGEBRA_MATRIXFUNCTIONS_H

#include "exec/Vector.h"

namespace Qz {

class FixedArray;
class Node;
class Thread;

// The node functions of the algebra module. Each evaluates its arguments,
// first to last, and raises NilArgumentException for a nil matrix; a matrix
// result is a new array of the first argument's type.
FixedArray* mult_m44_m44(const Node& node, Thread& thread);
FixedArray* mult_m33_m33(const Node& node, Thread& thread);
// The matrix times the column vector.
Vector<float, 4> mult_m44_v4(const Node& node, Thread& thread);
// The point (x, y, z, 1) transformed and divided by its fourth coordinate.
Vector<float, 3> mult_m44_v3(const Node& node, Thread& thread);
// Closed-form inverses; a singular matrix gives non-finite elements.
FixedArray* inverse_m44(const Node& node, Thread& thread);
FixedArray* inverse_m33(const Node& node, Thread& thread);
// Any square two-dimensional float array, inverted by LU decomposition with
// partial pivoting, or transposed. Any other array raises
// BadArgumentTypeException before its data is read.
FixedArray* inverse_mXX(const Node& node, Thread& thread);
FixedArray* transpose_mXX(const Node& node, Thread& thread);

} // namespace Qz

#endif
