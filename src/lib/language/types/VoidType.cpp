#include "types/VoidType.h"

#include "core/Function.h"
#include "exec/MachineReps.h"
#include "types/BoxedValue.h"

#include <ostream>

namespace Qz {

VoidType::VoidType(Context* context) : PrimitiveType(context, "void", VoidRep::_rep) {}

void VoidType::load()
{
    scope()->addSymbol(new Function(context(), "void", VoidRep::_rep->simpleBlock, 0x68, Function::DeclReturn,
                                    fullyQualifiedName().str().c_str(), Function::DeclArgs, "?", Function::DeclEnd));
}

Object* VoidType::newObject() const { return newBoxedValue(this); }

Value VoidType::nodeEval(const Node* node, Thread& thread) const
{
    node->evalAs<void>(thread);
    return Value();
}

void VoidType::nodeEval(void*, const Node* node, Thread& thread) const { node->evalAs<void>(thread); }

void VoidType::outputValue(std::ostream& out, const Value&, bool) const { out << "void"; }

void VoidType::outputValueRecursive(std::ostream& out, void*, ValueOutputState&) const { out << "void"; }

} // namespace Qz
