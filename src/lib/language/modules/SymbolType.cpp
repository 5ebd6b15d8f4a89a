/*
 * Prints symbol handles for the runtime module's types. Both output methods obtain the raw handle,
 * one from the Value and one from a memory slot, and pass it to printHandle.
 */
#include "modules/SymbolType.h"

#include "core/Symbol.h"
#include "exec/ValueAccess.h"

#include <ostream>

namespace Qz {

namespace {

void printHandle(std::ostream& out, const Name& typeName, const void* handle)
{
    out << "<#" << typeName << " ";
    if (!handle)
    {
        out << "nil>";
        return;
    }
    // The cast from void* is valid only if the handle was stored as a Symbol*.
    out << static_cast<const Symbol*>(handle)->fullyQualifiedName() << " ";
    OpaqueType::outputAddress(out, handle);
    out << ">";
}

} // namespace

SymbolType::SymbolType(Context* context, const char* name) : OpaqueType(context, name) {}

void SymbolType::outputValue(std::ostream& out, const Value& value, bool) const
{
    printHandle(out, fullyQualifiedName(), value._Pointer);
}

void SymbolType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    printHandle(out, fullyQualifiedName(), valuePointer ? ValueAccess::load<void*>(valuePointer) : nullptr);
}

} // namespace Qz
