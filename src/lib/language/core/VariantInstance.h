#ifndef QZ_CORE_VARIANTINSTANCE_H
#define QZ_CORE_VARIANTINSTANCE_H

#include "exec/Object.h"

#include <cstddef>

namespace Qz {

class VariantTagType;

// A union object: the type word is its tag, the payload follows inline (the
// payload type's own instance bytes, not a pointer to them).
class VariantInstance : public Object
{
  public:
    explicit VariantInstance(const VariantTagType* tag);

    // A new object of the tag with a constructed payload; pointer-free
    // payloads are allocated where the collector does not scan.
    static VariantInstance* allocate(const VariantTagType* tag);

    // The payload storage; there is one field only.
    void* field(size_t = 0) { return reinterpret_cast<char*>(this) + sizeof(void*); }
    const VariantTagType* tag() const;
};

} // namespace Qz

#endif
