/*
 * Computes matrix products, inverses and transposes for script calls. Each entry point evaluates
 * its argument nodes, with matrixArgument turning a nil matrix into an exception, then works
 * directly on the arrays' float storage and puts a matrix result into an array allocated by
 * like(). The fixed-size entries rely on their declared signatures for the dimensions; the two
 * _mXX entries learn theirs at run time and have squareSide check them.
 */
#include "MatrixFunctions.h"

#include "compiler/QzLangContext.h"
#include "exec/Exception.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "types/FixedArray.h"
#include "types/FixedArrayType.h"
#include "types/NumberTypes.h"

#include <Eigen/Dense>

#include <cmath>
#include <string>

namespace Qz {

namespace {

// Eigen is column-major by default. With that order the same storage would be read as transposes,
// and a * b would come out as b * a.
template <int N>
using Matrix = Eigen::Matrix<float, N, N, Eigen::RowMajor>;
template <int N>
using In = Eigen::Map<const Matrix<N>>;
template <int N>
using Out = Eigen::Map<Matrix<N>>;

const FixedArrayType* typeOf(const FixedArray* a)
{
    return static_cast<const FixedArrayType*>(a->type);
}

FixedArray* nonNil(Thread& thread, void* object)
{
    if (!object) throw NilArgumentException(thread, nullptr);
    return static_cast<FixedArray*>(object);
}

FixedArray* matrixArgument(const Node& node, int index, Thread& thread)
{
    return nonNil(thread, node.arg(index)->evalAs<void*>(thread));
}

// A new array of a's type.
FixedArray* like(const FixedArray* a)
{
    return static_cast<FixedArray*>(ClassInstance::allocate(typeOf(a)));
}

const float* elements(const FixedArray* a)
{
    return reinterpret_cast<const float*>(a->data());
}
float* elements(FixedArray* a)
{
    return reinterpret_cast<float*>(a->data());
}

// N is not compared with the arrays' dimensions, so each instantiation must match the signature
// its function is declared with.
template <int N>
FixedArray* product(const Node& node, Thread& thread)
{
    const FixedArray* a = matrixArgument(node, 0, thread);
    const FixedArray* b = matrixArgument(node, 1, thread);
    FixedArray* c = like(a);
    // noalias() lets Eigen write the product without a temporary. That is valid because c is a new
    // array that overlaps neither operand, even for m * m.
    Out<N>(elements(c)).noalias() = In<N>(elements(a)) * In<N>(elements(b));
    return c;
}

template <int N>
FixedArray* inverse(const Node& node, Thread& thread)
{
    const FixedArray* a = matrixArgument(node, 0, thread);
    FixedArray* r = like(a);
    Out<N>(elements(r)) = In<N>(elements(a)).inverse();
    return r;
}

// The side of a square two-dimensional float matrix; any other array is
// refused before its storage is read.
int squareSide(Thread& thread, const FixedArray* a, const char* function)
{
    const FixedArrayType* type = typeOf(a);
    const auto& dims = type->dimensions();
    const auto& context = static_cast<const QzLangContext&>(*thread.process->context);
    // A float[9] fails on the number of dimensions, a float[3,4] on unequal sides, and an int[3,3]
    // on the element type tested next.
    const bool square = dims.size() == 2 && dims[0] == dims[1] && dims[0] > 0;
    if (!square || type->elementType() != context.floatType)
        throw BadArgumentTypeException(thread,
                                       std::string(": ") + function + " takes a square two-dimensional float array, not " +
                                           type->fullyQualifiedName().str(),
                                       nullptr);
    return int(dims[0]);
}

} // namespace

FixedArray* mult_m44_m44(const Node& node, Thread& thread) { return product<4>(node, thread); }
FixedArray* mult_m33_m33(const Node& node, Thread& thread) { return product<3>(node, thread); }

Vector<float, 4> mult_m44_v4(const Node& node, Thread& thread)
{
    const FixedArray* a = matrixArgument(node, 0, thread);
    const auto v = node.arg(1)->evalAs<Vector<float, 4>>(thread);
    const float* m = elements(a);
    Vector<float, 4> r;
    for (int i = 0; i < 4; ++i)
    {
        const float* row = m + 4 * i;
        // The terms are added in the order 1, 0, 2, 3, and each fma rounds once. Another order can
        // change the last bits of the result.
        float h = row[1] * v[1];
        h = std::fma(row[0], v[0], h);
        h = std::fma(row[2], v[2], h);
        r[i] = std::fma(row[3], v[3], h);
    }
    return r;
}

Vector<float, 3> mult_m44_v3(const Node& node, Thread& thread)
{
    const FixedArray* a = matrixArgument(node, 0, thread);
    const auto p = node.arg(1)->evalAs<Vector<float, 3>>(thread);
    const float* m = elements(a);
    float h[4];
    for (int i = 0; i < 4; ++i)
    {
        const float* row = m + 4 * i;
        // The fourth coordinate is 1, so row[3] is added unmultiplied: the row 1 0 0 5 with p =
        // (2, 3, 4) gives 2 + 5 = 7.
        h[i] = std::fma(row[2], p[2], std::fma(row[0], p[0], row[1] * p[1])) + row[3];
    }
    // A last row of 0 0 0 1 makes h[3] equal to 1, and the division then changes nothing.
    return Vector<float, 3>{{h[0] / h[3], h[1] / h[3], h[2] / h[3]}};
}

FixedArray* inverse_m44(const Node& node, Thread& thread) { return inverse<4>(node, thread); }
FixedArray* inverse_m33(const Node& node, Thread& thread) { return inverse<3>(node, thread); }

FixedArray* inverse_mXX(const Node& node, Thread& thread)
{
    const FixedArray* a = matrixArgument(node, 0, thread);
    const int n = squareSide(thread, a, "inverse");
    // MatrixXf is column-major, but Eigen assigns by row and column, so the order is converted
    // here and back again when the result is stored.
    const Eigen::MatrixXf copy = Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
        elements(a), n, n);
    FixedArray* r = like(a);
    Eigen::Map<Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(elements(r), n, n) =
        copy.partialPivLu().inverse();
    return r;
}

FixedArray* transpose_mXX(const Node& node, Thread& thread)
{
    const FixedArray* a = matrixArgument(node, 0, thread);
    const int n = squareSide(thread, a, "transpose");
    FixedArray* r = like(a);
    const float* from = elements(a);
    float* to = elements(r);
    // For n = 3, to[1] in row 0 takes from[3] in row 1. The target is a separate array, so no
    // element is overwritten before it is read.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            to[i * n + j] = from[j * n + i];
    return r;
}

} // namespace Qz
