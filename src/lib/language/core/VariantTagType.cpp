/*
 * Gives one alternative of a union its behaviour: load() declares the functions that build, test
 * and unpack its values, and the other methods print, archive, copy and construct its objects. A
 * value pointer here points to a pointer to a VariantInstance, so it is followed once to reach the
 * object, whose field() is the payload. The payload's type does the remaining work; where it
 * expects a pointer to an object, it gets the address of a local pointer to the inline bytes. The
 * tag must already be inside its union when load() runs, because load() reads scope().
 */
#include "core/VariantTagType.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/VariantInstance.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"
#include "exec/Thread.h"
#include "modules/ArchiveExpression.h"

#include <new>
#include <ostream>
#include <string>

namespace Qz {

namespace {

std::string qualifiedName(const Symbol* symbol)
{
    const Name name = symbol->fullyQualifiedName();
    return name.isNull() ? "$noname$" : name.str();
}

} // namespace

VariantTagType::VariantTagType(Context* context, const char* name, const Type* payload)
    : Type(context, name, PointerRep::_rep), m_payload(payload)
{
    // AtomicFlag is cleared and then taken from the payload alone. VariantInstance::allocate()
    // uses it to choose memory the collector does not scan, so a payload holding pointers must
    // leave it off.
    clearTypeFlags(PrimitiveFlag | AtomicFlag);
    setTypeFlags(ArchivableFlag | (payload->typeFlags() & AtomicFlag));
    setStateBits(Resolved);
}

void VariantTagType::load()
{
    Type::load();
    Context* c = context();
    Symbol* variant = scope();
    // For a tag Circle in the union Shape, n is "Circle", u is "Shape", t is "Shape.Circle" and,
    // further down, q is "Shape.Circle&"; p names the payload type.
    const std::string n = name().isNull() ? "$noname$" : name().str();
    const std::string u = qualifiedName(variant);
    const std::string t = qualifiedName(this);
    const std::string p = qualifiedName(m_payload);
    // Made and added to the union first, since the signatures below name it by its qualified name,
    // which depends on its scope.
    auto* reference = new ReferenceType(c, (n + "&").c_str(), this);
    variant->addSymbol(reference);
    const std::string q = qualifiedName(reference);
    const MachineRep* rep = m_payload->machineRep();
    if (hasPayload())
    {
        // Turns a "Shape.Circle&" into a "Shape.Circle". It shares its name and scope with the tag
        // test below; the argument type tells the two apart.
        variant->addSymbol(new Function(c, n.c_str(), nodeFunc<void*>(BaseFunctions::dereference), 0x68,
                                        Function::DeclReturn, t.c_str(), Function::DeclArgs, q.c_str(),
                                        Function::DeclEnd));
        globalModule()->addSymbol(new Function(c, "=", nodeFunc<void*>(BaseFunctions::assign), 3,
                                               Function::DeclReturn, q.c_str(), Function::DeclArgs, q.c_str(),
                                               t.c_str(), Function::DeclEnd));
        // Lives in the tag's own scope and returns the union type, so a newly built Circle is
        // typed as Shape. The function comes from the payload's representation, which fixes how
        // the argument is read.
        addSymbol(new Function(c, n.c_str(), rep->variantConstructor, 0x60, Function::DeclReturn, u.c_str(),
                               Function::DeclArgs, p.c_str(), Function::DeclEnd));
    }
    else
        addSymbol(new Function(c, n.c_str(), rep->variantConstructor, 0x60, Function::DeclReturn, u.c_str(),
                               Function::DeclEnd));
    variant->addSymbol(new Function(c, n.c_str(), nodeFunc<void*>(upcast), 0x68, Function::DeclReturn, t.c_str(),
                                    Function::DeclArgs, u.c_str(), Function::DeclEnd));
    // Also chosen by the payload's representation, as the result is the payload in its own form
    // and not a pointer to the union object.
    addSymbol(new Function(c, "__unpack", rep->unpackVariant, 0x68, Function::DeclReturn, p.c_str(),
                           Function::DeclArgs, t.c_str(), Function::DeclEnd));
}

// Goes by representation, not by type identity, so another type built on VoidRep, such as
// UnresolvedType, also counts as no payload.
bool VariantTagType::hasPayload() const { return m_payload->machineRep() != VoidRep::_rep; }

// The cast is unchecked and relies on the tag being declared inside its union.
const Type* VariantTagType::nodeReturnType(const Node*) const { return static_cast<const Type*>(scope()); }

Object* VariantTagType::newObject() const { return VariantInstance::allocate(this); }

// With 8-byte pointers a 16-byte payload gives 24. The added word must match the distance field()
// skips.
size_t VariantTagType::objectSize() const { return m_payload->objectSize() + sizeof(void*); }

void VariantTagType::outputValue(std::ostream& out, const Value& value, bool flag) const
{
    Type::outputValue(out, static_cast<void*>(const_cast<Value*>(&value)), flag);
}

void VariantTagType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    if (!valuePointer) return;
    auto* object = *static_cast<VariantInstance**>(valuePointer);
    if (!object)
    {
        out << "nil";
        return;
    }
    out << qualifiedName(this);
    // The object is recorded before its payload is printed, so a payload that leads back to it
    // stops here instead of recursing without end. The entry is not removed afterwards: an object
    // met twice under the same state is cut short too, even without a cycle.
    if (!state.printed.insert(object).second)
    {
        out << "...ad infinitum...";
        return;
    }
    if (!hasPayload()) return;
    out << " {";
    void* payload = object->field();
    // An inline object is printed as its type prints a pointer to one.
    if (m_payload->isPrimitive())
        m_payload->outputValueRecursive(out, payload, state);
    else
        m_payload->outputValueRecursive(out, &payload, state);
    out << "}";
}

const Type* VariantTagType::fieldType(size_t index) const { return index == 0 ? m_payload : nullptr; }

void* VariantTagType::fieldPointer(Object* object, size_t index) const
{
    return index == 0 ? static_cast<VariantInstance*>(object)->field() : nullptr;
}

const void* VariantTagType::fieldPointer(const Object* object, size_t index) const
{
    return fieldPointer(const_cast<Object*>(object), index);
}

// Writes the payload but not the tag, so deserialize() needs an object of the right tag already in
// place.
void VariantTagType::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    if (!hasPayload()) return;
    const void* payload = fieldPointer(*static_cast<const Object* const*>(valuePointer), 0);
    if (Archive::valueForm(m_payload) == Archive::ValueForm::Inline)
        m_payload->serialize(writer, payload);
    else
        m_payload->serialize(writer, &payload);
}

void VariantTagType::deserialize(Archive::Reader& reader, void* valuePointer) const
{
    if (!hasPayload()) return;
    void* payload = fieldPointer(*static_cast<Object**>(valuePointer), 0);
    // In the second branch the payload type gets the address of a local, so it has to fill the
    // object in place; a new pointer stored there would be lost.
    if (Archive::valueForm(m_payload) == Archive::ValueForm::Inline)
        m_payload->deserialize(reader, payload);
    else
        m_payload->deserialize(reader, &payload);
}

void VariantTagType::reconstitute(Archive::Reader& reader, Object* object) const
{
    // An inline value is not an object of its own and has nothing to reconstitute.
    if (hasPayload() && Archive::valueForm(m_payload) != Archive::ValueForm::Inline)
        m_payload->reconstitute(reader, static_cast<Object*>(fieldPointer(object, 0)));
}

// The storage must hold at least objectSize() bytes; the tag word and a constructed payload are
// written into it.
void VariantTagType::constructInstance(void* storage) const { new (storage) VariantInstance(this); }

void VariantTagType::copyInstance(void* from, void* to) const
{
    m_payload->copyInstance(static_cast<VariantInstance*>(from)->field(), static_cast<VariantInstance*>(to)->field());
}

void* VariantTagType::upcast(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    auto* object = static_cast<Object*>(node.arg(0)->evalAs<void*>(thread));
    if (!object) throw NilArgumentException(thread, nullptr);
    // The call's type is the tag that load() declared as the return type, so one function serves
    // every tag. For a Circle object, the Circle test returns the same pointer uncopied, and a
    // test for another tag goes on to the jump.
    if (object->type == node.type()) return object;
    // The jump does not come back, so no return value follows it.
    thread.jump(Thread::JumpPatternFail, 0, Value());
}

} // namespace Qz
