/*
 * Recognises dynamic arrays, fixed arrays and opaque handles by dynamic_cast, so derived types
 * match too, a null type gives 0 and no binding is recorded.
 */
#include "types/TypePatterns.h"

#include "types/DynamicArrayType.h"
#include "types/FixedArrayType.h"
#include "types/OpaqueType.h"

namespace Qz {

int MatchDynamicArray::match(const Type* t, Bindings&) const
{
    return dynamic_cast<const DynamicArrayType*>(t) ? 1 : 0;
}

int MatchFixedArray::match(const Type* t, Bindings&) const { return dynamic_cast<const FixedArrayType*>(t) ? 1 : 0; }

int MatchOpaque::match(const Type* t, Bindings&) const { return dynamic_cast<const OpaqueType*>(t) ? 1 : 0; }

} // namespace Qz
