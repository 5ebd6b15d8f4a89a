#ifndef QZ_CORE_TYPEMODIFIER_H
#define QZ_CORE_TYPEMODIFIER_H

#include "core/Symbol.h"

namespace Qz {

// A named transformation that the compiler applies to declared types; not a
// type itself. The library's modifiers override transform; this one keeps
// the type as it is. It prints as its qualified name.
class TypeModifier : public Symbol
{
  public:
    TypeModifier(Context* context, const char* name) : Symbol(context, name) {}

    virtual const Type* transform(const Type* type, Context* context) const;
};

} // namespace Qz

#endif
