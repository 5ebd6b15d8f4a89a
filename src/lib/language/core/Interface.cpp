/*
 * Gives each function declared in an interface an index and builds, for an implementing class, the
 * table of node functions found at those indices. Numbering happens while symbols are added;
 * construct later walks the same symbol table to fill the slots, so a table has room just for the
 * functions counted when it is made. Values of interface type are object pointers, and printing
 * one is handed to the type of the object it points to.
 */
#include "core/Interface.h"

#include "core/Class.h"
#include "core/Function.h"
#include "core/SymbolTable.h"
#include "exec/MachineReps.h"
#include "exec/Object.h"

#include <new>
#include <ostream>

namespace Qz {

Interface::Interface(Context* context, const char* name) : Type(context, name, PointerRep::_rep) {}

Interface::Interface(Context* context, const char* name, const std::vector<Interface*>&) : Interface(context, name)
{
}

void Interface::addSymbol(Symbol* symbol)
{
    Symbol::addSymbol(symbol);
    // Numbers run from 0 in order of addition, and a symbol that is not a Function uses none up,
    // so they stay dense enough to index the vectors of InterfaceImp.
    if (auto* function = dynamic_cast<Function*>(symbol)) function->setInterfaceNumber(int64_t(m_functionCount++));
}

Symbol* Interface::findSymbol(Name name) const { return Symbol::findSymbol(name); }

void Interface::output(std::ostream& out) const { out << "interface " << fullyQualifiedName(); }

bool Interface::match(const Type* t) const
{
    if (const auto* c = dynamic_cast<const Class*>(t)) return c->implementation(this) != nullptr;
    return Type::match(t);
}

InterfaceImp* Interface::construct(const Class* implementer) const
{
    m_inUse.store(true, std::memory_order_relaxed);
    auto* made = new InterfaceImp(implementer, this);
    if (!table()) return made;
    for (SymbolTable::Iterator it(table()); !it.atEnd(); ++it)
    {
        for (const Symbol* s = it.symbol(); s; s = s->nextOverload())
        {
            const auto* declared = dynamic_cast<const Function*>(s);
            if (!declared) continue;
            const Function* chosen = implementer->findFunction(declared->name(), declared->signature());
            if (!chosen && (declared->isNative() || declared->body())) chosen = declared;
            NodeFunc func = chosen ? chosen->func(nullptr) : nullptr;
            // One function without code voids the whole table; the half-filled one lives on the
            // collected heap and can be dropped.
            if (!func) return nullptr;
            const auto number = size_t(declared->interfaceNumber());
            // The vectors got their size in the constructor, so a number past the end has no slot;
            // a negative one turns huge in the cast and is skipped too.
            if (number >= made->functions.size()) continue;
            made->functions[number] = func;
            made->implementations[number] = chosen;
        }
    }
    return made;
}

Value Interface::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

void Interface::nodeEval(void* out, const Node* node, Thread& thread) const { evalPointer(out, node, thread); }

void Interface::outputValue(std::ostream& out, const Value& value, bool flag) const
{
    Type::outputValue(out, static_cast<void*>(const_cast<Value*>(&value)), flag);
}

void Interface::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    // valuePointer is the address of the object pointer, not the object, and is passed on in that
    // form.
    const Object* object = valuePointer ? *static_cast<const Object* const*>(valuePointer) : nullptr;
    if (!object)
        out << "nil";
    else
        object->type->outputValueRecursive(out, valuePointer, state);
}

InterfaceImp::InterfaceImp(const Class* implementer, const Interface* implemented)
    : implementingClass(implementer), interface(implemented), functions(implemented->functionCount(), nullptr),
      implementations(implemented->functionCount(), nullptr)
{
}

void* InterfaceImp::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void InterfaceImp::operator delete(void* p) { GC_FREE(p); }

} // namespace Qz
