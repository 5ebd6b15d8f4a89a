#include "core/Interface.h"

#include "core/Function.h"
#include "exec/MachineReps.h"
#include "exec/Object.h"

#include <ostream>

namespace Qz {

Interface::Interface(Context* context, const char* name) : Type(context, name, PointerRep::_rep) {}

Interface::Interface(Context* context, const char* name, const std::vector<Interface*>&) : Interface(context, name)
{
}

void Interface::addSymbol(Symbol* symbol)
{
    Symbol::addSymbol(symbol);
    if (auto* function = dynamic_cast<Function*>(symbol)) function->setInterfaceNumber(int64_t(m_functionCount++));
}

Symbol* Interface::findSymbol(Name name) const { return Symbol::findSymbol(name); }

void Interface::output(std::ostream& out) const { out << "interface " << fullyQualifiedName(); }

Value Interface::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

void Interface::nodeEval(void* out, const Node* node, Thread& thread) const { evalPointer(out, node, thread); }

void Interface::outputValue(std::ostream& out, const Value& value, bool flag) const
{
    Type::outputValue(out, static_cast<void*>(const_cast<Value*>(&value)), flag);
}

void Interface::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    const Object* object = valuePointer ? *static_cast<const Object* const*>(valuePointer) : nullptr;
    if (!object)
        out << "nil";
    else
        object->type->outputValueRecursive(out, valuePointer, state);
}

InterfaceImp::InterfaceImp(const Class* implementer, const Interface* implemented)
    : implementingClass(implementer), interface(implemented), functions(implemented->functionCount(), nullptr)
{
}

} // namespace Qz
