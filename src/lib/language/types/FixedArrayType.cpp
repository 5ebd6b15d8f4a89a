/*
 * Declares what scripts can do with fixed-length arrays and implements the node functions behind
 * those declarations. The constructor multiplies the lengths into one element count, on which
 * allocation size, comparison and single-index bounds rest. load() binds each operation to a
 * static function here, choosing the indexing function by the number of lengths. At run time these
 * functions evaluate their argument nodes and take the layout from the array object's own type, so
 * one set of functions serves every length and element type.
 */
#include "types/FixedArrayType.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "types/ArrayOutput.h"
#include "types/FixedArray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace Qz {

namespace {

FixedArray* arrayArgument(const Node& node, size_t index, Thread& thread)
{
    // A nil array raises here, so callers may use the result without a test.
    auto* array = static_cast<FixedArray*>(node.arg(index)->evalAs<void*>(thread));
    if (!array) throw NilArgumentException(thread, nullptr);
    return array;
}

const FixedArrayType* typeOf(const FixedArray* array) { return static_cast<const FixedArrayType*>(array->type); }

FixedArray* newArray(const Node& node)
{
    // The class to allocate is the node's result type, which is how one constructor function
    // serves every fixed array type.
    return static_cast<FixedArray*>(ClassInstance::allocate(static_cast<const Class*>(node.type())));
}

// i, a negative i counting from the end, within a length; OutOfRangeException outside.
int32_t within(Thread& thread, int32_t i, int64_t length)
{
    // The sum is taken unsigned so that it cannot overflow as a signed value. With length 4, an i
    // of -1 becomes 3, while -5 becomes -1 and fails the next test.
    if (i < 0) i = int32_t(uint32_t(i) + uint32_t(length));
    if (i < 0 || i >= length) throw OutOfRangeException(thread, nullptr);
    return i;
}

} // namespace

FixedArrayType::FixedArrayType(Context* context, const char* name, Class* base, const Type* elementType,
                               const uint64_t* dims, uint64_t n)
    : Class(context, name, base), m_elementType(elementType), m_dimensions(dims, dims + n), m_elementCount(1)
{
    setTypeFlags(ContainerFlag1 | ContainerFlag2 | ContainerFlag3);
    // The product starts at 1, so lengths 4 and 4 give 16, and a single zero length makes the
    // whole array empty.
    for (uint64_t length : m_dimensions)
        m_elementCount *= length;
}

size_t FixedArrayType::elementSize() const { return m_elementType->machineRep()->size; }

// Covers the elements alone: a float[4,4] has 16 elements of 4 bytes, so 64. The copy constructor
// relies on this same figure.
size_t FixedArrayType::instanceDataSize() const { return size_t(m_elementCount) * elementSize(); }

void FixedArrayType::freeze()
{
    // The base runs first, so that the flag stays cleared whatever the base decided about it.
    Class::freeze();
    clearTypeFlags(AtomicFlag);
}

void FixedArrayType::load()
{
    Context* c = context();
    Symbol* enclosing = scope() ? scope() : c->globalModule();
    const std::string t = name().isNull() ? std::string("$noname$") : name().str();
    const std::string T = fullyQualifiedName().str();
    const std::string tr = t + "&";
    const std::string Tr = T + "&";
    const std::string E = m_elementType->fullyQualifiedName().str();
    const std::string Er = m_elementType->referenceType() ? m_elementType->referenceType()->fullyQualifiedName().str()
                                                          : E + "&";
    using F = Function;
    // The trailing arguments must be std::string objects, because c_str() is called on each one; a
    // bare literal there does not compile.
    auto declare = [&](Symbol* into, const std::string& name, NodeFunc func, unsigned attributes,
                       const std::string& result, auto... args) {
        into->addSymbol(new Function(c, name.c_str(), func, attributes, F::DeclReturn, result.c_str(), F::DeclArgs,
                                     args.c_str()..., F::DeclEnd));
    };
    enclosing->addSymbol(new ReferenceType(c, tr.c_str(), this));
    declare(enclosing, t, nodeFunc(fixed_construct), 0, T);
    enclosing->addSymbol(new Function(c, t.c_str(), nodeFunc(fixed_construct_aggregate), 0x60, F::DeclReturn,
                                      T.c_str(), F::DeclArgs, E.c_str(), F::DeclOptional, "?+", F::DeclMaxArgs,
                                      intptr_t(m_elementCount & 0xffff), F::DeclEnd));
    declare(enclosing, t, nodeFunc(fixed_copyconstruct), 0, T, T);
    declare(enclosing, t, nodeFunc(BaseFunctions::dereference), 0x68, T, Tr);
    Symbol* global = globalScope();
    declare(global, "==", nodeFunc(fixed_equals), 0x60, std::string("bool"), T, T);
    declare(global, "=", nodeFunc(BaseFunctions::assign), 0x3, Tr, Tr, T);
    declare(global, "eq", nodeFunc(BaseFunctions::eq), 0x65, std::string("bool"), T, T);
    declare(global, "print", nodeFunc(fixed_print), 0, std::string("void"), T);
    declare(this, "size", nodeFunc(fixed_size), 0x60, std::string("int"), T);
    // One length takes a plain declaration by type names and leaves early. Several lengths need
    // the parameter list built below.
    if (m_dimensions.size() == 1)
    {
        declare(this, "[]", nodeFunc(fixed_index1), 0, Er, T, std::string("int"));
        return;
    }
    const Type* intType = static_cast<const Type*>(global->findSymbol(c->lookupName("int")));
    // In collected memory: the parameters are reachable only from here until declared.
    std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>> parameters = {
        new ParameterVariable(c, "this", this, 3)};
    // The indices follow "this" as index0, index1 and so on. A float[4,4] thus gets three
    // parameters, the count that fixed_indexN demands.
    for (size_t k = 0; k < m_dimensions.size(); ++k)
    {
        char parameter[32];
        std::snprintf(parameter, sizeof parameter, "index%d", int(k));
        parameters.push_back(new ParameterVariable(c, parameter, intType, 3));
    }
    addSymbol(new Function(c, "[]", m_elementType->referenceType(), int(parameters.size()), parameters.data(),
                           nodeFunc(fixed_indexN), 0));
}

FixedArray* FixedArrayType::fixed_construct(const Node& node, Thread&) { return newArray(node); }

FixedArray* FixedArrayType::fixed_construct_aggregate(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    FixedArray* array = newArray(node);
    const FixedArrayType* type = typeOf(array);
    // Surplus arguments are ignored, and with too few the remaining elements stay as allocated:
    // two arguments for a float[4] write elements 0 and 1 only.
    const size_t n = std::min<size_t>(node.numArgs(), size_t(type->m_elementCount));
    for (size_t i = 0; i < n; ++i)
        type->m_elementType->nodeEval(array->element(i), node.arg(i), thread);
    return array;
}

FixedArray* FixedArrayType::fixed_copyconstruct(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const FixedArray* source = arrayArgument(node, 0, thread);
    FixedArray* copy = newArray(node);
    // A byte copy is enough because both arrays have the same declared type. Elements that are
    // object pointers are copied as pointers, so the two arrays then share those objects.
    std::memcpy(copy->data(), source->data(), typeOf(source)->instanceDataSize());
    return copy;
}

bool FixedArrayType::fixed_equals(const Node& node, Thread& thread)
{
    const auto* a = static_cast<const FixedArray*>(node.arg(0)->evalAs<void*>(thread));
    const auto* b = static_cast<const FixedArray*>(node.arg(1)->evalAs<void*>(thread));
    // Nil equals only nil. After that the elements are compared as bytes, not by their own "==":
    // 0.0 and -0.0 differ, and object elements are equal only when they are the same object.
    if (!a || !b) return a == b;
    if (a->size() != b->size()) return false;
    return std::memcmp(a->data(), b->data(), size_t(a->size()) * typeOf(a)->elementSize()) == 0;
}

void FixedArrayType::fixed_print(const Node& node, Thread& thread)
{
    // The argument is evaluated directly instead of through arrayArgument, because nil has to
    // print as "nil" and not raise.
    void* array = node.arg(0)->evalAs<void*>(thread);
    std::ostream& out = thread.process->context->outputStream();
    if (!array)
        out << "nil";
    else
        static_cast<const FixedArray*>(array)->type->outputValue(out, Value::holding(array), false);
    out.flush();
}

int32_t FixedArrayType::fixed_size(const Node& node, Thread& thread)
{
    const FixedArray* array = arrayArgument(node, 0, thread);
    // Gives the first length, not the element count: a float[4,2] answers 4, although it holds 8
    // elements.
    return int32_t(typeOf(array)->m_dimensions[0]);
}

void* FixedArrayType::fixed_index1(const Node& node, Thread& thread)
{
    FixedArray* array = arrayArgument(node, 0, thread);
    const int32_t i = node.arg(1)->evalAs<int32_t>(thread);
    // This function is declared only for one length, so the element count is also the bound for
    // the index.
    return array->element(size_t(within(thread, i, array->size())));
}

void* FixedArrayType::fixed_indexN(const Node& node, Thread& thread)
{
    FixedArray* array = arrayArgument(node, 0, thread);
    const Dimensions& lengths = typeOf(array)->m_dimensions;
    // The array itself is the first argument, hence one more than the number of lengths.
    if (node.numArgs() != lengths.size() + 1) throw OutOfRangeException(thread, nullptr);
    std::vector<int32_t> indices;
    // Each index is checked against its own length, so -1 means the last place of that dimension
    // and an index cannot spill into the next row.
    for (size_t k = 0; k < lengths.size(); ++k)
        indices.push_back(within(thread, node.arg(k + 1)->evalAs<int32_t>(thread), int64_t(lengths[k])));
    if (indices.size() > 3) throw UnimplementedFeatureException(thread, nullptr);
    size_t position = 0;
    // Row by row, the last index moving fastest. With lengths 2 and 3, [1,2] goes from 0 to 0*2+1
    // = 1 and then to 1*3+2 = 5, the last of six elements.
    for (size_t k = 0; k < indices.size(); ++k)
        position = position * size_t(lengths[k]) + size_t(indices[k]);
    return array->element(position);
}

void FixedArrayType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    // valuePointer is the address of a slot that holds the array pointer, not the array itself. A
    // missing slot and a nil slot print alike.
    auto* array = valuePointer ? ValueAccess::load<FixedArray*>(valuePointer) : nullptr;
    if (!array)
    {
        out << "nil";
        return;
    }
    const FixedArrayType* type = typeOf(array);
    outputArray(out, type, type->m_elementType, array, array->size(), -1, state,
                [&](int64_t i) { return array->element(size_t(i)); });
}

const Type* FixedArrayType::fieldType(size_t) const { return m_elementType; }

void* FixedArrayType::fieldPointer(Object* object, size_t index) const
{
    auto* array = static_cast<FixedArray*>(object);
    return index < size_t(array->size()) ? array->element(index) : nullptr;
}

const void* FixedArrayType::fieldPointer(const Object* object, size_t index) const
{
    // Casting const away is harmless here, since the other overload only computes an address.
    return fieldPointer(const_cast<Object*>(object), index);
}

} // namespace Qz
