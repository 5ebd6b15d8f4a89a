/*
 * Implements a value type whose values are bare pointers to pooled text, so evaluating, storing
 * and assigning one moves a single pointer and leaves the characters alone. The text is needed
 * only for printing and for the conversion to a string. load() registers the reference type and
 * the operations, which take their operands by evaluating the argument nodes.
 */
#include "modules/NameType.h"

#include "core/Name.h"
#include "core/ReferenceType.h"
#include "exec/MachineReps.h"
#include "exec/Node.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "types/BoxedValue.h"
#include "types/Declarations.h"
#include "types/StringType.h"

#include <cstring>
#include <ostream>
#include <string>

namespace Qz {

namespace {

void print(std::ostream& out, const void* pooled)
{
    // Null is tested before the text is asked for, so nil prints as an empty pair of quotes.
    const Name name(static_cast<const GCString*>(pooled));
    StringType::outputQuotedString(out, name.isNull() ? StringType::Text() : StringType::Text(name.c_str()), '"');
}

} // namespace

NameType::NameType(Context* context, const char* name) : PrimitiveType(context, name, PointerRep::_rep) {}

void NameType::load()
{
    Context* c = context();
    const std::string q = fullyQualifiedName().str();
    const std::string qr = q + "&";
    Declarations local(c);
    local.add(new ReferenceType(c, (name().str() + "&").c_str(), this));
    local.function(name().str(), nodeFunc(dereference), 0x8068, q, {qr});
    // Published before the global functions are declared, since their signatures mention the
    // reference type added here.
    local.publish(scope());
    Declarations global(c);
    global.function("=", nodeFunc(assign), 0x8003, qr, {qr, q});
    global.function("string", nodeFunc(to_string), 0x8068, "string", {q});
    global.publish(globalScope());
}

Object* NameType::newObject() const { return newBoxedValue(this); }

Value NameType::nodeEval(const Node* node, Thread& thread) const { return Value::holding(node->evalAs<void*>(thread)); }

void NameType::nodeEval(void* out, const Node* node, Thread& thread) const
{
    // What is copied out is the pointer, so out needs room for exactly one.
    void* name = node->evalAs<void*>(thread);
    std::memcpy(out, &name, sizeof name);
}

void NameType::outputValue(std::ostream& out, const Value& value, bool) const { print(out, value._Pointer); }

void NameType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    // Here the argument is the address of the storage holding the name, so one more load is needed
    // than in outputValue.
    print(out, valuePointer ? ValueAccess::load<void*>(valuePointer) : nullptr);
}

void* NameType::dereference(const Node& node, Thread& thread)
{
    return ValueAccess::load<void*>(node.arg(0)->evalAs<void*>(thread));
}

void* NameType::assign(const Node& node, Thread& thread)
{
    // The target is evaluated before the new value, and its address is returned so that the
    // assignment can itself serve as a reference.
    void* reference = node.arg(0)->evalAs<void*>(thread);
    void* name = node.arg(1)->evalAs<void*>(thread);
    std::memcpy(reference, &name, sizeof name);
    return reference;
}

void* NameType::to_string(const Node& node, Thread& thread)
{
    const Name name(static_cast<const GCString*>(node.arg(0)->evalAs<void*>(thread)));
    return StringType::of(thread)->allocate(name);
}

} // namespace Qz
