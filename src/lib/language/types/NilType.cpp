/*
 * Turns a node of this type into a null pointer: the node still runs for its effects, its own
 * result is dropped, and the text form is the fixed word "nil". load() puts the function that
 * yields the value into the type's scope.
 */
#include "types/NilType.h"

#include "core/Function.h"
#include "exec/Node.h"

#include <cstring>
#include <ostream>

namespace Qz {

namespace {

// A call of "nil"(): plain call nodes carry no payload to read it from.
void* nilValue(const Node&, Thread&) { return nullptr; }

} // namespace

NilType::NilType(Context* context) : Class(context, "nil", static_cast<Class*>(nullptr)) { setNebulous(); }

void NilType::load()
{
    scope()->addSymbol(new Function(context(), "nil", nodeFunc(nilValue), 0x60, Function::DeclReturn,
                                    fullyQualifiedName().str().c_str(), Function::DeclEnd));
}

Value NilType::nodeEval(const Node* node, Thread& thread) const
{
    node->evalAs<void*>(thread);
    return Value();
}

void NilType::nodeEval(void* out, const Node* node, Thread& thread) const
{
    node->evalAs<void*>(thread);
    const void* null = nullptr;
    // Copied as bytes, so out needs room for one pointer but no particular alignment.
    std::memcpy(out, &null, sizeof null);
}

void NilType::outputValue(std::ostream& out, const Value&, bool) const { out << "nil"; }

void NilType::outputValueRecursive(std::ostream& out, void*, ValueOutputState&) const { out << "nil"; }

bool NilType::nebulousIsA(const Class*) const { return true; }

} // namespace Qz
