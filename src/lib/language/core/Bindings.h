#ifndef QZ_CORE_BINDINGS_H
#define QZ_CORE_BINDINGS_H

#include <map>

namespace Qz {

class Type;
class TypeVariable;

// The types bound to the type variables of a generic function while its signature is matched.
using Bindings = std::map<const TypeVariable*, const Type*>;

} // namespace Qz

#endif
