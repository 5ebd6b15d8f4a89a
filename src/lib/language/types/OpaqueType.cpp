/*
 * Gives scripts a pointer-sized value they can pass around without seeing its content. load()
 * registers the operations twice over: node functions, which evaluate their argument nodes first,
 * and plain functions that take the finished values. The node forms of dereference and assignment
 * end in the plain ones, so both share one behaviour. Printing of a value or of a stored slot
 * meets in print().
 */
#include "types/OpaqueType.h"

#include "core/Function.h"
#include "core/ReferenceType.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"
#include "modules/ArchiveWriter.h"
#include "exec/ValueAccess.h"
#include "types/BoxedValue.h"
#include "types/Declarations.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace Qz {

// Without a name the type has the empty one.
OpaqueType::OpaqueType(Context* context, const char* name)
    : PrimitiveType(context, name ? name : "", PointerRep::_rep)
{
}

void OpaqueType::load()
{
    Context* c = context();
    const std::string own = name().isNull() ? std::string() : name().str();
    // The placeholder names just the reference type, as "$noname$&"; the dereference function
    // keeps the empty name.
    const std::string ownName = own.empty() ? std::string("$noname$") : own;
    // Signatures use the qualified name because "=" and "?:" go to the global scope, where the
    // bare name need not resolve.
    const std::string q = fullyQualifiedName().isNull() ? std::string() : fullyQualifiedName().str();
    const std::string qr = q + "&";
    Declarations local(c);
    local.add(new ReferenceType(c, (ownName + "&").c_str(), this));
    local.function(own, nodeFunc(dereference), 0x8068, q, {qr}, __C_Pointer_Pointer_PointerAmp_);
    local.publish(scope());
    Declarations global(c);
    global.function("=", nodeFunc(assign), 0x8003, qr, {qr, q}, __C_EQ__PointerAmp__PointerAmp__Pointer);
    global.function("?:", nodeFunc(conditionalExpr), 0x61, q, {"bool", q, q}, __C_QMark_Colon__bool_Pointer_Pointer);
    global.publish(globalScope());
}

Object* OpaqueType::newObject() const { return newBoxedValue(this); }

Value OpaqueType::nodeEval(const Node* node, Thread& thread) const
{
    return Value::holding(node->evalAs<void*>(thread));
}

// The caller provides at least sizeof(void*) bytes at out; memcpy makes no demand on their
// alignment.
void OpaqueType::nodeEval(void* out, const Node* node, Thread& thread) const
{
    void* handle = node->evalAs<void*>(thread);
    std::memcpy(out, &handle, sizeof handle);
}

void OpaqueType::outputValue(std::ostream& out, const Value& value, bool) const { print(out, value._Pointer); }

// valuePointer is the address of the slot holding the handle, not the handle. Without a slot the
// output is that of a null handle.
void OpaqueType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    print(out, valuePointer ? ValueAccess::load<void*>(valuePointer) : nullptr);
}

void OpaqueType::print(std::ostream& out, const void* handle) const
{
    out << "<#" << fullyQualifiedName() << " ";
    outputAddress(out, handle);
    out << ">";
}

// The hexadecimal digits by hand: the library writes a null pointer as "0"
// without the prefix.
void OpaqueType::outputAddress(std::ostream& out, const void* address)
{
    // Room for the 16 digits of a 64-bit address and the terminator; the digits are filled in from
    // the end backwards.
    char digits[17];
    char* end = digits + sizeof digits - 1;
    char* p = end;
    *p = '\0';
    auto bits = reinterpret_cast<uintptr_t>(address);
    // The body runs once even for zero, which yields "0x0". For 0x1a2b it stores b, 2, a, 1 from
    // right to left, and p ends on the 1.
    do
    {
        *--p = "0123456789abcdef"[bits & 0xf];
        bits >>= 4;
    } while (bits);
    out << "0x" << p;
}

void* OpaqueType::dereference(const Node& node, Thread& thread)
{
    return __C_Pointer_Pointer_PointerAmp_(static_cast<void**>(node.arg(0)->evalAs<void*>(thread)));
}

// The target's address is evaluated before the value. The address is also the result, so an
// assignment can itself be used as a reference.
void* OpaqueType::assign(const Node& node, Thread& thread)
{
    auto** reference = static_cast<void**>(node.arg(0)->evalAs<void*>(thread));
    void* value = node.arg(1)->evalAs<void*>(thread);
    return __C_EQ__PointerAmp__PointerAmp__Pointer(reference, value);
}

// Just the chosen branch is evaluated, so side effects of the other one do not happen. The plain
// function below gets both values already computed.
void* OpaqueType::conditionalExpr(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<bool>(thread) ? node.arg(1)->evalAs<void*>(thread) : node.arg(2)->evalAs<void*>(thread);
}

void* __C_Pointer_Pointer_PointerAmp_(void** reference) { return ValueAccess::load<void*>(reference); }

void** __C_EQ__PointerAmp__PointerAmp__Pointer(void** reference, void* value)
{
    std::memcpy(reference, &value, sizeof value);
    return reference;
}

void* __C_QMark_Colon__bool_Pointer_Pointer(bool condition, void* chosen, void* other)
{
    return condition ? chosen : other;
}

} // namespace Qz

namespace Qz {

// The check comes before any output, so a refused handle leaves nothing of itself in the archive.
void OpaqueType::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    if (*static_cast<void* const*>(valuePointer)) throw UnarchivableObjectException(nullptr);
    Type::serialize(writer, valuePointer);
}

} // namespace Qz
