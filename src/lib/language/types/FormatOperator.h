#ifndef QZ_TYPES_FORMATOPERATOR_H
#define QZ_TYPES_FORMATOPERATOR_H

#include "exec/AllocationPolicy.h"
#include "exec/Value.h"

#include <vector>

namespace Qz {

class Declarations;
class Thread;
class Type;

// The string operator "%": printf-style directives ("%5.2f", "%-4s", "%x")
// applied to a list of typed values.
namespace FormatOperator {

using Arguments = std::vector<TypedValue, QzGCAPI_allocator<TypedValue>>;

// Widths and precisions above this raise instead of allocating without end.
constexpr long largestWidth = 100000;

// The format object's text with the directives replaced by the formatted
// arguments, as a new string of the thread's string type. A directive whose
// conversion does not take its argument's type raises
// BadArgumentTypeException; one without an argument ends the text.
void* format(Thread& thread, void* format, const Arguments& args);

// The overloads of "%" over a string and each kind of right operand.
void declare(Declarations& declarations, const std::string& string);

} // namespace FormatOperator

} // namespace Qz

#endif
