/*
 * Implements the language's dynamic array type and the native functions behind its constructors,
 * operators and methods. load() declares those functions by name; when called, they evaluate their
 * arguments from the node and work on a DynamicArray, which owns the lengths and the buffer.
 * Elements are mostly handled as packed bytes, but push_back and pop_back need a native type,
 * which load() picks from the element's machine representation. The type also presents elements as
 * indexed fields, and its archive methods write the element count ahead of the contents so that
 * the array can be sized before it is filled.
 */
#include "types/DynamicArrayType.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "modules/ArchiveExpression.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"
#include "exec/GarbageCollector.h"
#include "exec/MachineReps.h"
#include "exec/QzProcess.h"
#include "exec/ValueAccess.h"
#include "exec/Vector.h"
#include "types/ArrayOutput.h"
#include "types/DynamicArray.h"

#include <cstring>
#include <new>
#include <ostream>
#include <string>

namespace Qz {

namespace {

// Carries a type as an empty value, so that a generic lambda can take it as an argument and
// recover it with decltype.
template <typename T>
struct Kind
{
    using type = T;
};

// Calls visit with the native element kind of the representation; false for
// a representation without values.
template <typename Visit>
bool byRepresentation(const MachineRep* rep, Visit visit)
{
    // Representations are told apart by address, and at most one branch runs, so visit is called
    // once or not at all.
    if (rep == FloatRep::_rep) visit(Kind<float>());
    else if (rep == DoubleRep::_rep) visit(Kind<double>());
    else if (rep == IntRep::_rep) visit(Kind<int32_t>());
    else if (rep == Int64Rep::_rep) visit(Kind<int64_t>());
    else if (rep == PointerRep::_rep) visit(Kind<void*>());
    else if (rep == BoolRep::_rep) visit(Kind<bool>());
    else if (rep == Vector3FloatRep::_rep) visit(Kind<Vector<float, 3>>());
    else if (rep == Vector2FloatRep::_rep) visit(Kind<Vector<float, 2>>());
    else if (rep == Vector4FloatRep::_rep) visit(Kind<Vector<float, 4>>());
    else if (rep == CharRep::_rep) visit(Kind<int8_t>());
    else if (rep == ShortRep::_rep) visit(Kind<int16_t>());
    else return false;
    return true;
}

// Truncated printing stops after this many elements.
constexpr int32_t printedElements = 82;

// Evaluates argument 0 on each call, so a native function calls this once and keeps the result.
// Nil throws NilArgumentException, which spares the callers a null check.
DynamicArray* arrayArgument(const Node& node, Thread& thread)
{
    auto* array = static_cast<DynamicArray*>(node.arg(0)->evalAs<void*>(thread));
    if (!array) throw NilArgumentException(thread, nullptr);
    return array;
}

const DynamicArrayType* typeOf(const DynamicArray* array)
{
    return static_cast<const DynamicArrayType*>(array->type);
}

// A new array of the call's type with its lengths 0.
DynamicArray* newArray(const Node& node)
{
    // The node's own type decides what is made, so this suits only calls whose result is a dynamic
    // array type.
    return static_cast<DynamicArray*>(node.type()->newObject());
}

// Element i, a negative i counting from the end; OutOfRangeException outside.
void* elementAt(Thread& thread, const DynamicArray* array, int32_t i)
{
    const auto length = int32_t(uint32_t(array->length()));
    // With length 5, -1 becomes 4 and is accepted, while -6 becomes -1 and throws. In an empty
    // array both 0 and -1 fail the check below. The sum is done unsigned so that it cannot
    // overflow a signed int.
    if (i < 0) i = int32_t(uint32_t(i) + uint32_t(length));
    if (i < 0 || i >= length) throw OutOfRangeException(thread, nullptr);
    return array->element(size_t(i));
}

} // namespace

DynamicArrayType::DynamicArrayType(Context* context, const char* name, Class* base, const Type* elementType,
                                   int dimensions)
    : Class(context, name, base), m_elementType(elementType), m_dimensionCount(dimensions)
{
    setTypeFlags(ContainerFlag1 | ContainerFlag2 | ContainerFlag3);
    clearTypeFlags(DefaultFlag | AtomicFlag);
}

bool DynamicArrayType::holds(const Type* elementType)
{
    // The visitor does nothing; only the answer matters. A null element type is refused before its
    // representation is asked for.
    return elementType && byRepresentation(elementType->machineRep(), [](auto) {});
}

size_t DynamicArrayType::elementSize() const { return m_elementType->machineRep()->size; }

void DynamicArrayType::load()
{
    Context* c = context();
    Symbol* enclosing = scope();
    // t is the bare name the constructors are declared under, and T the qualified name used for
    // argument and result types. An unnamed type falls back to a fixed placeholder.
    const std::string t = name().isNull() ? std::string("$noname$") : name().str();
    const std::string T = fullyQualifiedName().str();
    const std::string tr = t + "&";
    const std::string Tr = T + "&";
    const std::string E = m_elementType->fullyQualifiedName().str();
    // When the element type has no reference type to ask, the name is formed by appending an
    // ampersand.
    const std::string Er = m_elementType->referenceType() ? m_elementType->referenceType()->fullyQualifiedName().str()
                                                          : E + "&";
    // Both stay null if the element's representation is not one byRepresentation knows; holds()
    // answers that question for an element type beforehand.
    NodeFunc pushBack = nullptr;
    NodeFunc popBack = nullptr;
    byRepresentation(m_elementType->machineRep(), [&](auto kind) {
        using K = typename decltype(kind)::type;
        pushBack = nodeFunc<K>(push_back<K>);
        popBack = nodeFunc<K>(pop_back<K>);
    });
    using F = Function;
    // Every argument after the result is a type name, and the pack expands them into the list that
    // DeclEnd closes.
    auto declare = [&](Symbol* into, const std::string& name, NodeFunc func, unsigned attributes,
                       const std::string& result, auto... args) {
        into->addSymbol(new Function(c, name.c_str(), func, attributes, F::DeclReturn, result.c_str(), F::DeclArgs,
                                     args.c_str()..., F::DeclEnd));
    };
    enclosing->addSymbol(new ReferenceType(c, tr.c_str(), this));
    declare(enclosing, t, nodeFunc(dyn_construct), 0, T);
    // Written out in full because declare passes nothing but type names, and this list also
    // carries DeclOptional and DeclMaxArgs entries.
    enclosing->addSymbol(new Function(c, t.c_str(), nodeFunc(dyn_construct_aggregate), 0x60, F::DeclReturn, T.c_str(),
                                      F::DeclArgs, E.c_str(), F::DeclOptional, "?+", F::DeclMaxArgs,
                                      intptr_t(999999), F::DeclEnd));
    declare(enclosing, t, nodeFunc(dyn_copyconstruct), 0, T, T);
    declare(enclosing, t, nodeFunc(BaseFunctions::dereference), 0x68, T, Tr);
    Symbol* global = globalScope();
    const std::string b = "bool";
    const std::string v = "void";
    const std::string i = "int";
    declare(global, "=", nodeFunc(BaseFunctions::assign), 0x3, Tr, Tr, T);
    declare(global, "eq", nodeFunc(BaseFunctions::eq), 0x65, b, T, T);
    declare(global, "==", nodeFunc(dyn_equals), 0x60, b, T, T);
    declare(global, "print", nodeFunc(dyn_print), 0, v, T);
    declare(this, "size", nodeFunc(dyn_size), 0x60, i, T);
    declare(this, "empty", nodeFunc(dyn_empty), 0x60, b, T);
    // These work with one index or one length, so only arrays of a single dimension get them.
    if (m_dimensionCount == 1)
    {
        declare(this, "front", nodeFunc(front), 0, Er, T);
        declare(this, "back", nodeFunc(back), 0, Er, T);
        declare(this, "[]", nodeFunc(dyn_index1), 0, Er, T, i);
        declare(this, "resize", nodeFunc(dyn_resize1), 0, v, T, i);
    }
    declare(this, "clear", nodeFunc(clear), 0, v, T);
    declare(this, "rest", nodeFunc(dyn_rest), 0x60, T, T);
    declare(this, "push_back", pushBack, 0x400, E, T, E);
    declare(this, "pop_back", popBack, 0, E, T);
    declare(this, "erase", nodeFunc(erase), 0, v, T, i, i);
}

Object* DynamicArrayType::newObject() const
{
    // The object holds a pointer to its buffer, so it is not placed in atomic memory, which the
    // collector does not scan.
    void* block = GarbageCollector::allocate(objectSize());
    if (!block) throw AllocationFailureException(nullptr);
    return new (block) DynamicArray(this, size_t(m_dimensionCount));
}

size_t DynamicArrayType::objectSize() const { return sizeof(DynamicArray); }

Value DynamicArrayType::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

// Runs the destructor only and does not release the block here; null is accepted.
void DynamicArrayType::deleteObject(Object* object) const
{
    if (object) static_cast<DynamicArray*>(object)->~DynamicArray();
}

int DynamicArrayType::match(const Type* t, Bindings& bindings) const
{
    // Between two dynamic arrays the element types decide, sharing the same bindings; any other
    // type is left to Class::match.
    if (const auto* other = dynamic_cast<const DynamicArrayType*>(t))
        return m_elementType->match(other->m_elementType, bindings);
    return Class::match(t, bindings);
}

void DynamicArrayType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    // valuePointer is the address of the slot that holds the array pointer, so both a null address
    // and a null pointer in the slot print nil.
    auto* array = valuePointer ? ValueAccess::load<DynamicArray*>(valuePointer) : nullptr;
    if (!array)
    {
        out << "nil";
        return;
    }
    // The name and element type come from the array itself, not from the type this was called on.
    // Without state.flag, an array of 83 elements prints 82 and then the truncation mark, while
    // one of 82 prints whole.
    const DynamicArrayType* type = typeOf(array);
    outputArray(out, type, type->m_elementType, array, int32_t(uint32_t(array->count())),
                state.flag ? -1 : printedElements, state, [&](int64_t i) { return array->element(size_t(i)); });
}

// The index is ignored because all the elements share one type.
const Type* DynamicArrayType::fieldType(size_t) const { return m_elementType; }

void* DynamicArrayType::fieldPointer(Object* object, size_t index) const
{
    auto* array = static_cast<DynamicArray*>(object);
    // An index at or past the count gives null, so the address handed out lies within the bytes in
    // use.
    return index < array->count() ? array->element(index) : nullptr;
}

const void* DynamicArrayType::fieldPointer(const Object* object, size_t index) const
{
    return fieldPointer(const_cast<Object*>(object), index);
}

void DynamicArrayType::constructInstance(void* storage) const { new (storage) DynamicArray(this, 1); }

void DynamicArrayType::copyInstance(void* from, void* to) const
{
    auto* source = static_cast<DynamicArray*>(from);
    auto* target = static_cast<DynamicArray*>(to);
    // The target must already be constructed with as many dimensions as the source, or resize
    // throws. Elements are then copied as bytes, so pointer elements end up shared between the two
    // arrays.
    target->resize(source->dimensions());
    // An empty source may have no buffer at all, so the copy is skipped.
    if (source->size()) std::memcpy(target->data(), source->data(), source->count() * elementSize());
}

void DynamicArrayType::freeze()
{
    Class::freeze();
    // Cleared once more after the base class has frozen, so the flag is off whatever Class::freeze
    // leaves in it.
    clearTypeFlags(AtomicFlag);
}

DynamicArray* DynamicArrayType::dyn_construct(const Node& node, Thread&) { return newArray(node); }

DynamicArray* DynamicArrayType::dyn_construct_aggregate(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = newArray(node);
    const size_t n = node.numArgs();
    // Sized before any argument is evaluated, because each one is written straight into its
    // element's slot in the loop below.
    array->resize(n);
    const Type* element = typeOf(array)->m_elementType;
    for (size_t i = 0; i < n; ++i)
        element->nodeEval(array->element(i), node.arg(i), thread);
    return array;
}

DynamicArray* DynamicArrayType::dyn_copyconstruct(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Evaluated first, so that a nil source throws before a new array is made.
    DynamicArray* source = arrayArgument(node, thread);
    DynamicArray* copy = newArray(node);
    typeOf(copy)->copyInstance(source, copy);
    return copy;
}

bool DynamicArrayType::dyn_equals(const Node& node, Thread& thread)
{
    auto* a = static_cast<DynamicArray*>(node.arg(0)->evalAs<void*>(thread));
    auto* b = static_cast<DynamicArray*>(node.arg(1)->evalAs<void*>(thread));
    // With a nil on either side the result is true only if both are nil; unlike most methods here,
    // this one accepts nil.
    if (!a || !b) return a == b;
    if (a->count() != b->count()) return false;
    // Contents are compared as bytes, so pointer elements are equal when the addresses are,
    // whatever they point to. The size test keeps memcmp away from a missing buffer.
    return a->size() == 0 || std::memcmp(a->data(), b->data(), a->count() * a->elementSize()) == 0;
}

void DynamicArrayType::dyn_print(const Node& node, Thread& thread)
{
    // Does not go through arrayArgument, since nil is to be printed and not thrown on.
    void* array = node.arg(0)->evalAs<void*>(thread);
    std::ostream& out = thread.process->context->outputStream();
    if (!array)
        out << "nil";
    else
        node.arg(0)->type()->outputValue(out, &array, false);
}

int32_t DynamicArrayType::dyn_size(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Gives the first length, whereas dyn_empty looks at the total number of elements: an array of
    // 2 by 0 has size 2 and is empty.
    return int32_t(uint32_t(arrayArgument(node, thread)->length()));
}

bool DynamicArrayType::dyn_empty(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return arrayArgument(node, thread)->count() == 0;
}

void* DynamicArrayType::front(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return elementAt(thread, arrayArgument(node, thread), 0);
}

void* DynamicArrayType::back(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Index -1 is the last element, and elementAt throws for an empty array.
    return elementAt(thread, arrayArgument(node, thread), -1);
}

void* DynamicArrayType::dyn_index1(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = arrayArgument(node, thread);
    return elementAt(thread, array, node.arg(1)->evalAs<int32_t>(thread));
}

void DynamicArrayType::dyn_resize1(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = arrayArgument(node, thread);
    const int32_t length = node.arg(1)->evalAs<int32_t>(thread);
    // Tested before the conversion, which would turn -1 into the largest size_t.
    if (length < 0) throw OutOfRangeException(thread, nullptr);
    array->resize(size_t(length));
}

void DynamicArrayType::clear(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Drops the buffer as well, whereas resizing to 0 keeps it for later growth.
    arrayArgument(node, thread)->clear();
}

DynamicArray* DynamicArrayType::dyn_rest(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = arrayArgument(node, thread);
    DynamicArray* rest = newArray(node);
    const size_t count = array->count();
    // An empty array yields another empty array instead of an exception. From 1, 2, 3 the result
    // is a separate array of 2, 3, and a single element leaves nothing to copy.
    if (count > 0)
    {
        rest->resize(count - 1);
        if (count > 1) std::memcpy(rest->data(), array->element(1), (count - 1) * array->elementSize());
    }
    return rest;
}

template <typename E>
E DynamicArrayType::push_back(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = arrayArgument(node, thread);
    // Evaluated before the count is read, since the argument's expression may itself change this
    // array's length.
    const E value = node.arg(1)->evalAs<E>(thread);
    const size_t n = array->count();
    array->resize(n + 1);
    // The address is taken only after the resize, which may have moved the elements to a new
    // buffer.
    std::memcpy(array->element(n), &value, sizeof value);
    return value;
}

template <typename E>
E DynamicArrayType::pop_back(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = arrayArgument(node, thread);
    const size_t n = array->count();
    if (n == 0) throw OutOfRangeException(thread, nullptr);
    // Read before the shrink, while the slot still counts as in use.
    const E value = ValueAccess::load<E>(array->element(n - 1));
    array->resize(n - 1);
    return value;
}

void DynamicArrayType::erase(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    DynamicArray* array = arrayArgument(node, thread);
    const int32_t index = node.arg(1)->evalAs<int32_t>(thread);
    const int32_t count = node.arg(2)->evalAs<int32_t>(thread);
    const size_t length = array->count();
    // The sum is done in size_t, where two non-negative ints cannot overflow on a 64-bit platform.
    // With length 5, index 3 and count 2 pass, and count 3 throws. An empty array throws even for
    // a count of 0.
    if (length == 0 || index < 0 || count < 0 || size_t(index) + size_t(count) > length)
        throw OutOfRangeException(thread, nullptr);
    array->erase(size_t(index), size_t(count));
}

} // namespace Qz

namespace Qz {

void DynamicArrayType::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    const auto* array = *static_cast<const DynamicArray* const*>(valuePointer);
    // The count goes ahead of whatever Type::serialize writes, matching the order in which
    // deserialize reads. The slot must hold an array, as it is dereferenced without a null test.
    writer.writeU64(array->count());
    Type::serialize(writer, valuePointer);
}

void DynamicArrayType::deserialize(Archive::Reader& reader, void* valuePointer) const
{
    // The slot must already hold an array; it is resized here, not created.
    auto* array = *static_cast<DynamicArray**>(valuePointer);
    // Inline elements count at their representation's size and others at 4 bytes. A size of zero
    // is replaced by 1 in the call below.
    const size_t elementBytes =
        Archive::valueForm(m_elementType) == Archive::ValueForm::Inline ? size_t(m_elementType->machineRep()->size) : 4;
    // Refused at once when the rest of the archive cannot hold that many elements.
    const uint64_t count = reader.readCount(elementBytes ? elementBytes : 1);
    // Must precede Type::deserialize, so that every element has a zeroed slot by then.
    array->resize(size_t(count));
    Type::deserialize(reader, valuePointer);
}

void DynamicArrayType::reconstitute(Archive::Reader& reader, Object* object) const
{
    // Names Type directly, as serialize and deserialize do, so any handling of its own in Class is
    // passed over.
    Type::reconstitute(reader, object);
}

} // namespace Qz
