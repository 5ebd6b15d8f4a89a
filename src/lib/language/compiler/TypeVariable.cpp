/*
 * Implements a type that has no values of its own and is bound to a concrete type during matching.
 */
#include "compiler/TypeVariable.h"

#include "core/Context.h"
#include "exec/MachineReps.h"

#include <ostream>

namespace Qz {

TypeVariable::TypeVariable(Context* context, const char* name) : Type(context, name, VoidRep::_rep)
{
    setTypeFlags(TypeVariableFlag);
}

const Type* TypeVariable::nodeReturnType(const Node*) const { return context()->unresolvedType(); }

Value TypeVariable::nodeEval(const Node* node, Thread& thread) const
{
    node->evalAs<void>(thread);
    return Value();
}

int TypeVariable::match(const Type* t, Bindings& bindings) const
{
    // An existing entry is left untouched: after binding to int, a match with float returns 2 and
    // the binding remains int.
    const auto [bound, added] = bindings.emplace(this, t);
    return added || bound->second == t ? 1 : 2;
}

void TypeVariable::outputValue(std::ostream& out, const Value&, bool) const
{
    out << '"' << name() << "\" is a type variable";
}

} // namespace Qz
