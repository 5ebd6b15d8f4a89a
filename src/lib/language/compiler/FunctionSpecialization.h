#ifndef QZ_COMPILER_FUNCTIONSPECIALIZATION_H
#define QZ_COMPILER_FUNCTIONSPECIALIZATION_H

#include "core/Bindings.h"

#include <vector>

namespace Qz {

class Function;
class NodeAssembler;
class Type;

// The version of a polymorphic function for the types its type variables
// were bound to by a call's argument types, made beside it on first use.
// InconsistantSignatureException when its body cannot be copied for them.
const Function* specializeForCall(NodeAssembler& assembler, const Function* polymorphic, const Bindings& bindings,
                                  const std::vector<const Type*>& argTypes);

} // namespace Qz

#endif
