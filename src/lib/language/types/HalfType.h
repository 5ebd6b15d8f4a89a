#ifndef QZ_TYPES_HALFTYPE_H
#define QZ_TYPES_HALFTYPE_H

#include "types/NumberTypes.h"

#include <cstdint>
#include <ostream>

namespace Qz {

class Node;
class Thread;

// "half": IEEE 754 half precision held as its 16-bit pattern in the short
// representation. Arithmetic widens to float, computes in float and rounds
// back; every conversion to half is implicit. The type itself holds the
// limits and the functions round, bits and convert.
// Boxing and evaluation are those of a 16-bit number.
class HalfType : public NumberType<int16_t>
{
  public:
    explicit HalfType(Context* context);

    void load() override;
    using Type::outputValue;
    // The widened value, then ".0h" when it equals its floor, else "h": "2.0h", "1.5h", "nanh".
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    static void print(std::ostream& out, int16_t bits);
    // The pattern with its fraction rounded to `bits` bits; unchanged for 10
    // or more (or a negative count), truncated where rounding would reach infinity.
    static int16_t roundFraction(int16_t value, int32_t bits);
};

} // namespace Qz

#endif
