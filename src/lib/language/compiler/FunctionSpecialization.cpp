#include "compiler/FunctionSpecialization.h"

namespace Qz {

// Polymorphic functions defined in the language are not specialised yet.
const Function* specializeForCall(NodeAssembler&, const Function*, const Bindings&, const std::vector<const Type*>&)
{
    return nullptr;
}

} // namespace Qz
