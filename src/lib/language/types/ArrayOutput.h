#ifndef QZ_TYPES_ARRAYOUTPUT_H
#define QZ_TYPES_ARRAYOUTPUT_H

#include "core/Type.h"

#include <cstdint>
#include <ostream>

namespace Qz {

// An array's printed form: its type's name and its elements between braces,
// "...truncated..." after `limit` elements (none when negative), and
// "...ad infinitum..." for an array met again while it prints.
template <typename ElementAt>
void outputArray(std::ostream& out, const Type* arrayType, const Type* elementType, const void* array, int64_t count,
                 int64_t limit, Type::ValueOutputState& state, ElementAt elementAt)
{
    out << arrayType->fullyQualifiedName() << " {";
    if (!state.printed.insert(array).second)
        out << "...ad infinitum...";
    else
    {
        for (int64_t i = 0; i < count; ++i)
        {
            if (i) out << ", ";
            if (i == limit)
            {
                out << "...truncated...";
                break;
            }
            elementType->outputValueRecursive(out, elementAt(i), state);
        }
        state.printed.erase(array);
    }
    out << "}";
}

} // namespace Qz

#endif
