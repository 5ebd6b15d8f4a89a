/*
 * Makes functions usable as values: a type per signature that declares its own symbols, and the
 * small object that pairs such a type with a bound function. load() puts the call inside the type,
 * and the reference type, conversions, assignment and printing in the enclosing scope. At run time
 * a value is a pointer to a FunctionObject. Converting from "(;)" to a concrete type picks an
 * overload by comparing type pointers, while converting to "(;)" passes the object through.
 * Archives store the bound function by name, and reading looks it up again.
 */
#include "core/FunctionType.h"

#include "core/ArchivingPaused.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Signature.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/StructuralFunctions.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"

#include <cstring>
#include <new>
#include <ostream>
#include <string>

namespace Qz {

namespace {

// A signature entry as a declaration names it: the empty text for none.
std::string entryName(const Signature& signature, size_t i)
{
    const Name name = signature.nameOf(i);
    return name.isNull() ? std::string() : name.str();
}

} // namespace

FunctionType::FunctionType(Context* context, const char* name) : FunctionType(context, name, new Signature) {}

FunctionType::FunctionType(Context* context, const char* name, const Signature* signature)
    : Class(context, name, static_cast<Class*>(nullptr)), m_signature(signature)
{
    // No field can be added to a function type: it is complete from the start,
    // so no thread ever sees it frozen as pointer-free.
    freeze();
}

void FunctionType::freeze()
{
    Class::freeze();
    // Cleared after the base call, so the flag ends up off whatever Class::freeze() decided.
    clearTypeFlags(AtomicFlag);
}

void FunctionType::outputNode(std::ostream&, const Node*) const {}

void FunctionType::load()
{
    Context* owner = context();
    const ArchivingPaused paused(owner);
    const std::string self = name().str();
    const std::string reference = self + "&";
    const char* empty = "(;)";

    std::string result = "void";
    // The function object itself is the first argument of its call. For "(int;float)" the result
    // is "int" and the arguments are "(int;float)" and "float"; an empty signature leaves "void"
    // and the object alone.
    Function::DeclStringList arguments{GCString(self.c_str())};
    if (!m_signature->empty())
    {
        result = entryName(*m_signature, 0);
        for (size_t i = 1; i < m_signature->size(); ++i)
            arguments.push_back(GCString(entryName(*m_signature, i).c_str()));
    }
    using F = Function;
    addSymbol(new DynamicActivation(owner, result.c_str(), arguments));

    Symbol* enclosing = scope();
    // The remaining symbols live beside the type, not in it, so the type needs its scope before
    // load() runs; without one only the call is declared.
    if (!enclosing) return;
    const unsigned conversion = F::AttrCast | F::AttrPure | F::AttrNoSideEffects;
    enclosing->addSymbol(new ReferenceType(owner, reference.c_str(), this));
    enclosing->addSymbol(new Function(owner, self.c_str(), nodeFunc<void*>(BaseFunctions::dereference), conversion, F::DeclReturn,
                                      self.c_str(), F::DeclArgs, reference.c_str(), F::DeclEnd));
    enclosing->addSymbol(new Function(owner, "=", nodeFunc<void*>(BaseFunctions::assign), F::AttrOperator | F::AttrAssign,
                                      F::DeclReturn, reference.c_str(), F::DeclArgs, reference.c_str(), self.c_str(),
                                      F::DeclEnd));
    enclosing->addSymbol(new Function(owner, "print", nodeFunc<void>(BaseFunctions::print), 0, F::DeclReturn, "void", F::DeclArgs,
                                      self.c_str(), F::DeclEnd));
    enclosing->addSymbol(new Function(owner, self.c_str(), nodeFunc<void*>(disambiguate), conversion, F::DeclReturn,
                                      self.c_str(), F::DeclArgs, empty, F::DeclEnd));
    enclosing->addSymbol(new Function(owner, self.c_str(), nodeFunc<void*>(ambiguate), conversion, F::DeclReturn,
                                      empty, F::DeclArgs, self.c_str(), F::DeclEnd));
}

Object* FunctionType::newObject() const { return FunctionObject::allocate(this, nullptr); }

size_t FunctionType::objectSize() const { return sizeof(FunctionObject); }

Value FunctionType::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

void FunctionType::nodeEval(void* out, const Node* node, Thread& thread) const { evalPointer(out, node, thread); }

void FunctionType::deleteObject(Object* object) const
{
    if (object) static_cast<FunctionObject*>(object)->~FunctionObject();
}

int FunctionType::match(const Type* t, Bindings& bindings) const
{
    const auto* other = dynamic_cast<const FunctionType*>(t);
    if (!other) return Type::match(t, bindings);
    if (other == this) return 1;
    const Signature& mine = *m_signature;
    const Signature& theirs = *other->m_signature;
    if (mine.size() != theirs.size()) return 0;
    if (mine.empty()) return 1;
    // Entries are compared as types from here on, so a signature that has not resolved yet matches
    // nothing but itself.
    if (!mine.isResolved() || !theirs.isResolved()) return 0;
    // Covariant in the result, contravariant in the arguments.
    const Type* result = mine.type(0);
    if (result != theirs.type(0) && !(result && theirs.type(0) && result->match(theirs.type(0)))) return 0;
    for (size_t i = 1; i < mine.size(); ++i)
    {
        // The roles swap for arguments. For "(R;A)" to accept "(S;B)", R must accept S but B must
        // accept A, because a caller going through this type passes an A.
        const Type* argument = theirs.type(i);
        if (argument != mine.type(i) && !(argument && mine.type(i) && argument->match(mine.type(i)))) return 0;
    }
    return 1;
}

void FunctionType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    // valuePointer is the address of the slot holding the object pointer, so a null address and a
    // null pointer in the slot both print nil.
    const auto* object = valuePointer ? *static_cast<FunctionObject* const*>(valuePointer) : nullptr;
    if (!object)
    {
        out << "nil";
        return;
    }
    // insert() reports false for an object already printed with this state, which is what stops a
    // cycle from recursing forever.
    if (!state.printed.insert(object).second)
    {
        out << "...ad infinitum...";
        return;
    }
    if (!object->function)
        output(out);
    else if (object->function->isLambda())
        object->function->output(out);
    else
        out << object->function->fullyQualifiedName();
}

void FunctionType::constructInstance(void* storage) const { new (storage) FunctionObject(this); }

// The type word and both pointers are copied as they are, so the copy shares the bound function
// and the source object.
void FunctionType::copyInstance(void* from, void* to) const { std::memcpy(to, from, sizeof(FunctionObject)); }

void* FunctionType::disambiguate(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Type* target = node.type();
    auto* object = static_cast<FunctionObject*>(node.arg(0)->evalAs<void*>(thread));
    if (!object || !object->function) throw NilArgumentException(thread, nullptr);
    const Function* function = object->function;
    // A lambda already of the target type keeps its object. Everything else goes through the
    // overload search below.
    if (function->isLambda() && function->type() == target) return object;
    // The search starts at the first overload, not at the bound one, so the result does not depend
    // on which overload the object held. One type exists per signature, so comparing pointers is
    // enough; an overload that cannot be resolved has a null type and is passed over. The match is
    // returned in a new object whose sourceObject is null.
    for (const Function* f = function->firstFunctionOverload(); f; f = f->nextFunctionOverload())
        if (const FunctionType* type = f->type(); type && type == target) return FunctionObject::allocate(type, f);
    throw BadDynamicCastException(thread, nullptr);
}

// The object keeps its own type word and function; a later disambiguate() starts from that
// function to find the overloads.
void* FunctionType::ambiguate(const Node& node, Thread& thread) { return node.arg(0)->evalAs<void*>(thread); }

FunctionObject::FunctionObject() : function(nullptr), sourceObject(nullptr) {}

FunctionObject::FunctionObject(const FunctionType* functionType) : function(nullptr), sourceObject(nullptr)
{
    type = functionType;
}

// The function must not be null, and the type word is null if its type cannot be resolved yet.
FunctionObject::FunctionObject(const Function* bound) : function(bound), sourceObject(nullptr)
{
    type = bound->type();
}

FunctionObject::FunctionObject(Thread& thread, const char* typeName) : function(nullptr), sourceObject(nullptr)
{
    // A null result also fails the cast below, so an unknown name and a class of another kind end
    // in the same exception.
    const Class* found = classNamed(thread, typeName);
    // The object is three words: only a function type's fits.
    if (!dynamic_cast<const FunctionType*>(found)) throw UnresolvableSymbolException(nullptr);
    type = found;
}

// The type is passed separately because the function may be null, as it is from newObject().
FunctionObject* FunctionObject::allocate(const FunctionType* type, const Function* function)
{
    void* block = GarbageCollector::allocate(sizeof(FunctionObject));
    if (!block) throw std::bad_alloc();
    auto* object = new (block) FunctionObject(type);
    object->function = function;
    return object;
}

} // namespace Qz

namespace Qz {

// Expects a bound object. The byte goes before the name, the order in which deserialize() reads
// them.
void FunctionType::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    const auto* object = *static_cast<const FunctionObject* const*>(valuePointer);
    writer.writeByte(object->function->isNative() ? 1 : 0);
    writer.writeNameId(object->function->fullyQualifiedName());
}

void FunctionType::deserialize(Archive::Reader& reader, void* valuePointer) const
{
    auto* object = *static_cast<FunctionObject**>(valuePointer);
    // Read in a statement of its own: inside the call below, the order of the two reads would be
    // unspecified.
    const uint8_t flags = reader.readByte();
    // The slot already holds an object; only its function is filled in here.
    object->function = reader.functionOfType(reader.readNameId(), this, (flags & 1) != 0);
}

// Nothing is left to do, since deserialize() has already bound the function.
void FunctionType::reconstitute(Archive::Reader&, Object*) const {}

} // namespace Qz
