#include "types/FixedArrayType.h"

namespace Qz {

FixedArrayType::FixedArrayType(Context* context, const char* name, Class* base, const Type* elementType,
                               const uint64_t* dims, uint64_t n)
    : Class(context, name, base), m_elementType(elementType), m_dimensions(dims, dims + n), m_elementCount(1)
{
    setTypeFlags(ContainerFlag1 | ContainerFlag2 | ContainerFlag3);
    for (uint64_t length : m_dimensions)
        m_elementCount *= length;
}

} // namespace Qz
