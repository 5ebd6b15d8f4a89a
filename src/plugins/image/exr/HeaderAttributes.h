#ifndef ZOLFB_EXRHEADERATTRIBUTES_H
#define ZOLFB_EXRHEADERATTRIBUTES_H

#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>
#include <ZolMath/Vec2.h>
#include <ostream>

namespace ZolFB {
namespace Exr {

// Prints a matrix row by row, elements separated by a blank; every row but the
// last ends with a newline and a blank, the last with a newline.
template <typename T> std::ostream& output(std::ostream& out, const Imath::Matrix44<T>& m);
template <typename T> std::ostream& output(std::ostream& out, const Imath::Matrix33<T>& m);

// The host's two-int vector of an Imath one.
ZolMath::Vec2<int> convert(const Imath::V2i& v);

} // namespace Exr
} // namespace ZolFB

#endif
