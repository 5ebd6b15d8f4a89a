/*
 * Implements values that are addresses of another type's storage: evaluation goes through the
 * pointer evaluators, matching is by object identity, and printing follows the address and lets
 * the referenced type write what it finds.
 */
#include "core/ReferenceType.h"

#include "exec/MachineReps.h"

#include <ostream>

namespace Qz {

ReferenceType::ReferenceType(Context* context, const char* name, Type* referenced)
    : Type(context, name, PointerRep::_rep), m_dereferenced(referenced)
{
    setTypeFlags(ReferenceFlag);
    referenced->setReferenceType(this);
}

Value ReferenceType::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

void ReferenceType::nodeEval(void* out, const Node* node, Thread& thread) const { evalPointer(out, node, thread); }

int ReferenceType::match(const Type* t, Bindings&) const { return t == this ? 1 : 0; }

void ReferenceType::outputValue(std::ostream& out, const Value& value, bool flag) const
{
    Type::outputValue(out, static_cast<void*>(const_cast<Value*>(&value)), flag);
}

void ReferenceType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    // valuePointer addresses the reference, not the referenced value, so one load yields the
    // storage; a null at either level prints nil.
    void* storage = valuePointer ? *static_cast<void**>(valuePointer) : nullptr;
    if (!storage)
        out << "nil";
    else
        m_dereferenced->outputValueRecursive(out, storage, state);
}

} // namespace Qz
