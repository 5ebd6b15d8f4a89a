#ifndef QZ_TYPES_TYPEPATTERNS_H
#define QZ_TYPES_TYPEPATTERNS_H

#include "core/TypePattern.h"

namespace Qz {

// "?dyn_array": every dynamic array type.
class MatchDynamicArray : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?fixed_array": every fixed array type.
class MatchFixedArray : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?opaque": every opaque handle type.
class MatchOpaque : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

} // namespace Qz

#endif
