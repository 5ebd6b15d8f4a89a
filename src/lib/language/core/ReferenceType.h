#ifndef QZ_CORE_REFERENCETYPE_H
#define QZ_CORE_REFERENCETYPE_H

#include "core/Type.h"

namespace Qz {

// The type of references to values of another type: a reference value is the
// address of the storage that holds the value (a stack slot, a global cell, a field).
class ReferenceType : public Type
{
  public:
    using Type::Type;
};

} // namespace Qz

#endif
