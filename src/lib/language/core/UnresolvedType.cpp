/*
 * Evaluates a node of the placeholder type through the void form, only for what the node does, and
 * returns a default Value as the result.
 */
#include "core/UnresolvedType.h"

#include "exec/MachineReps.h"

#include <ostream>

namespace Qz {

UnresolvedType::UnresolvedType(Context* context) : Type(context, "type*", VoidRep::_rep)
{
    setTypeFlags(UnresolvedFlag);
}

Value UnresolvedType::nodeEval(const Node* node, Thread& thread) const
{
    node->evalAs<void>(thread);
    return Value();
}

void UnresolvedType::outputValue(std::ostream& out, const Value&, bool) const { out << "unresolved value?"; }

} // namespace Qz
