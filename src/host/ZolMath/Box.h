#ifndef ZOLMATH_BOX_H
#define ZOLMATH_BOX_H

namespace ZolMath {

// An axis-aligned box over a vector type (Box<Vec3<float>>, ...): min and max corners.
template <typename V>
struct Box
{
    V min;
    V max;

    Box() = default;
    Box(const V& min_, const V& max_) : min(min_), max(max_) {}

    bool operator==(const Box& o) const { return min == o.min && max == o.max; }
    bool operator!=(const Box& o) const { return !(*this == o); }
};

} // namespace ZolMath

#endif
