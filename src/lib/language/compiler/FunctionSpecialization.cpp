/*
 * Forwards to the context, which gets the assembler's process and thread besides the bindings; the
 * bindings tell it which version is wanted.
 */
#include "compiler/FunctionSpecialization.h"

#include "compiler/NodeAssembler.h"
#include "core/Context.h"

namespace Qz {

const Function* specializeForCall(NodeAssembler& assembler, const Function* polymorphic, const Bindings& bindings,
                                  const std::vector<const Type*>&)
{
    return assembler.context()->specializeFunction(assembler.process(), assembler.thread(), bindings, polymorphic);
}

} // namespace Qz
