#ifndef QZ_TYPES_FIXEDARRAYTYPE_H
#define QZ_TYPES_FIXEDARRAYTYPE_H

#include "core/Class.h"
#include "exec/Collector.h"

#include <cstdint>
#include <vector>

namespace Qz {

// The class of arrays whose lengths are part of the type, such as
// "float[4]" or "float[4,4]". Made only by the language context's arrayType.
// So far it records its element type and lengths; what scripts can do with
// its arrays is declared with the fixed arrays themselves.
class FixedArrayType : public Class
{
  public:
    using Dimensions = std::vector<uint64_t, GCAllocator<uint64_t>>;

    FixedArrayType(Context* context, const char* name, Class* base, const Type* elementType, const uint64_t* dims,
                   uint64_t n);

    const Type* elementType() const { return m_elementType; }
    const Dimensions& dimensions() const { return m_dimensions; }
    // The product of the lengths.
    uint64_t elementCount() const { return m_elementCount; }

  private:
    const Type* m_elementType;
    Dimensions m_dimensions;
    uint64_t m_elementCount;
};

} // namespace Qz

#endif
