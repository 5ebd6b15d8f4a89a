#ifndef QZ_TYPES_FIXEDARRAY_H
#define QZ_TYPES_FIXEDARRAY_H

#include "core/ClassInstance.h"

#include <cstddef>
#include <cstdint>

namespace Qz {

class FixedArrayType;
class Thread;

// An array whose lengths are its type's: the elements follow the type word,
// packed in the element representation, the last index varying fastest.
class FixedArray : public ClassInstance
{
  public:
    // Every element zero.
    explicit FixedArray(const FixedArrayType* type);
    FixedArray(Thread& thread, const char* typeName);

    // The number of elements.
    int64_t size() const;
    char* data() { return reinterpret_cast<char*>(this) + sizeof(void*); }
    const char* data() const { return reinterpret_cast<const char*>(this) + sizeof(void*); }
    char* element(size_t i);
};

} // namespace Qz

#endif
