#ifndef QZ_TYPES_BOXEDVALUE_H
#define QZ_TYPES_BOXEDVALUE_H

#include "exec/Object.h"
#include "exec/Value.h"

namespace Qz {

// A value of an inline type held as an object: its type word, then one cell.
struct BoxedValue : Object
{
    explicit BoxedValue(const Type* type) : Object(type) {}
    Value value;
};

// A new boxed zero value of the type, in memory the collector does not scan.
Object* newBoxedValue(const Type* type);

} // namespace Qz

#endif
