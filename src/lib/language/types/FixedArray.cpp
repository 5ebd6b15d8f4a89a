/*
 * Sizes and addresses array elements by asking the object's own type for the element count and the
 * element size, so an array stores no lengths.
 */
#include "types/FixedArray.h"

#include "types/FixedArrayType.h"

namespace Qz {

FixedArray::FixedArray(const FixedArrayType* type) : ClassInstance(type) {}

FixedArray::FixedArray(Thread& thread, const char* typeName) : ClassInstance(thread, typeName) {}

int64_t FixedArray::size() const { return int64_t(static_cast<const FixedArrayType*>(type)->elementCount()); }

char* FixedArray::element(size_t i)
{
    return data() + i * static_cast<const FixedArrayType*>(type)->elementSize();
}

} // namespace Qz
