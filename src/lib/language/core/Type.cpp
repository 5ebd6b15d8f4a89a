/*
 * Supplies the behaviour a type has unless it overrides it: matching, printing, field access and
 * evaluation helpers. The short forms of match() and pointer printing create the state of one
 * pass, Bindings or ValueOutputState, and hand it to the virtual form that does the work.
 * PrimitiveType adds storage handling based on the size of its machine representation.
 */
#include "core/Type.h"

#include "core/Context.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/Object.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Qz {

// A stream that has already failed gets -1 as its start instead of a position.
Type::ValueOutputState::ValueOutputState(std::ostream& out, bool printFlag)
    : flag(printFlag), start(out.fail() ? std::streamoff(-1) : std::streamoff(out.tellp()))
{
}

Type::Type(Context* context, const char* name, const MachineRep* rep) : Symbol(context, name) { initType(rep); }

Type::Type(Context* context, const MachineRep* rep) : Symbol(context, Name()) { initType(rep); }

// Every type starts out primitive and archivable. A type of objects has to clear PrimitiveFlag, or
// match() compares it by identity alone and never considers nil.
void Type::initType(const MachineRep* rep)
{
    m_referenceType = nullptr;
    m_machineRep = rep;
    m_typeFlags = PrimitiveFlag | ArchivableFlag | DefaultFlag;
    setStateBits(ScopeBit | DataBit);
}

const Type* Type::nodeReturnType(const Node*) const { return this; }

// Matches are appended, so anything already in the vector stays. Symbols of that name that are not
// types are dropped.
void Type::typesNamed(const Context* context, Name name, std::vector<const Type*>& out)
{
    std::vector<const Symbol*> found;
    static_cast<const Symbol*>(context->globalModule())->findSymbols(name, found);
    for (const Symbol* symbol : found)
        if (const auto* type = dynamic_cast<const Type*>(symbol)) out.push_back(type);
}

void Type::output(std::ostream& out) const
{
    out << fullyQualifiedName();
    if (isPattern()) out << " (pseudo-type)";
}

// The node must be a DataNode, as the cast is unchecked and its payload is read as this type's
// value.
void Type::outputNode(std::ostream& out, const Node* node) const
{
    output(out);
    out << " = ";
    outputValue(out, static_cast<const DataNode*>(node)->data, false);
}

size_t Type::objectSize() const { return 0; }

void Type::deleteObject(Object* object) const
{
    std::cerr << "Type::deleteObject -- " << static_cast<void*>(object) << " " << name() << std::endl;
}

bool Type::match(const Type* t) const
{
    Bindings bindings;
    // Only a result of exactly 1 counts as a match; any other number an override returns is a
    // refusal here.
    return match(t, bindings) == 1;
}

// A primitive type matches only itself; any other type only the nil type,
// which may stand where an object is expected.
int Type::match(const Type* t, Bindings&) const
{
    if (isPrimitive()) return t == this ? 1 : 0;
    return t && !t->isPrimitive() && t == context()->nilType() ? 1 : 0;
}

void Type::outputValue(std::ostream& out, const Value&, bool) const
{
    out << "(type does not implement Type::outputValue() for Value)";
}

void Type::outputValueRecursive(std::ostream& out, void*, ValueOutputState&) const
{
    out << "(type does not implement Type::outputValueRecursive())";
}

// Each call starts with an empty set of printed objects. Overrides that print nested values should
// pass their state on to outputValueRecursive, because coming back through here would lose track
// of cycles.
void Type::outputValue(std::ostream& out, void* valuePointer, bool flag) const
{
    ValueOutputState state(out, flag);
    outputValueRecursive(out, valuePointer, state);
}

// The archive loops count up from field 0 until they get null, so a type that keeps this default
// has no fields to write or read.
const Type* Type::fieldType(size_t) const { return nullptr; }
void* Type::fieldPointer(Object*, size_t) const { return nullptr; }
const void* Type::fieldPointer(const Object*, size_t) const { return nullptr; }

// Only types whose values can be placed in storage are asked to construct or copy them.
void Type::constructInstance(void*) const { std::abort(); }
void Type::copyInstance(void*, void*) const { std::abort(); }

Value Type::dataNodeReturnValue(const Node& node, Thread&) { return static_cast<const DataNode&>(node).data; }

Value Type::evalPointer(const Node* node, Thread& thread)
{
    Value v;
    v._Pointer = node->evalAs<void*>(thread);
    return v;
}

void Type::evalPointer(void* out, const Node* node, Thread& thread)
{
    void* value = node->evalAs<void*>(thread);
    // Copying bytes stores the pointer without assuming anything about the alignment or declared
    // type of the storage.
    std::memcpy(out, &value, sizeof value);
}

PrimitiveType::PrimitiveType(Context* context, const char* name, const MachineRep* rep) : Type(context, name, rep)
{
    setTypeFlags(PrimitiveFlag | AtomicFlag);
}

size_t PrimitiveType::objectSize() const { return machineRep()->size; }

// A new value is all zero bytes. The size comes from the machine representation, which must
// therefore be set.
void PrimitiveType::constructInstance(void* storage) const { std::memset(storage, 0, objectSize()); }

// The source comes first here, the reverse of memcpy, and the two areas must not overlap.
void PrimitiveType::copyInstance(void* from, void* to) const { std::memcpy(to, from, objectSize()); }

} // namespace Qz
