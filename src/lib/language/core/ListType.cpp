/*
 * Implements the list type as a class whose instances are cells with a value and a next pointer.
 * load declares the functions and the two fields and then freezes the layout, which yields the
 * offsets that the printing and node functions use to reach into a cell. The node functions take
 * the list type from the call node when they create cells and from the cell itself when they read
 * one. Lists share cells: cons and tail copy nothing.
 */
#include "core/ListType.h"

#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/List.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"
#include "exec/QzProcess.h"
#include "exec/ValueAccess.h"

#include <cstring>
#include <ostream>
#include <string>

namespace Qz {

namespace {

// Field offsets count from behind a pointer-sized header, so each access to a cell's fields starts
// from this address.
char* cellBytes(ClassInstance* cell) { return reinterpret_cast<char*>(cell) + sizeof(void*); }

// Argument 0, a list that must not be nil.
ClassInstance* firstCell(const Node& node, Thread& thread)
{
    auto* cell = static_cast<ClassInstance*>(node.arg(0)->evalAs<void*>(thread));
    if (!cell) throw NilArgumentException(thread, nullptr);
    return cell;
}

const ListType* listOf(const ClassInstance* cell) { return static_cast<const ListType*>(cell->type); }

} // namespace

ListType::ListType(Context* context, const char* name, const Type* element)
    : Class(context, name, static_cast<Class*>(nullptr)), m_element(element)
{
    clearTypeFlags(MutableObjectFlag);
    setTypeFlags(ContainerFlag2);
}

void ListType::load()
{
    Context* c = context();
    Symbol* enclosing = scope();
    const std::string l = name().isNull() ? std::string() : name().str();
    const std::string reference = l + "&";
    const std::string element = m_element->fullyQualifiedName().str();
    enclosing->addSymbol(new ReferenceType(c, reference.c_str(), this));
    enclosing->addSymbol(new Function(c, l.c_str(), nodeFunc<void*>(BaseFunctions::dereference), 0x68,
                                      Function::DeclReturn, l.c_str(), Function::DeclArgs, reference.c_str(),
                                      Function::DeclEnd));
    enclosing->addSymbol(new Function(c, l.c_str(), nodeFunc<void*>(construct_aggregate), 0x60,
                                      Function::DeclArgs, element.c_str(), Function::DeclOptional, "?+",
                                      Function::DeclMaxArgs, intptr_t(999999), Function::DeclReturn, l.c_str(),
                                      Function::DeclEnd));
    enclosing->addSymbol(new Function(c, "=", nodeFunc<void*>(BaseFunctions::assign), 3, Function::DeclReturn,
                                      reference.c_str(), Function::DeclArgs, reference.c_str(), l.c_str(),
                                      Function::DeclEnd));
    enclosing->addSymbol(new Function(c, "eq", nodeFunc<bool>(BaseFunctions::eq), 0x65, Function::DeclReturn, "bool",
                                      Function::DeclArgs, l.c_str(), l.c_str(), Function::DeclEnd));
    // These three go into the global module rather than the enclosing scope, so the list types
    // share the names "cons", "tail" and "head" there and are told apart by their parameter types.
    Symbol* global = globalModule();
    global->addSymbol(new Function(c, "cons", nodeFunc<void*>(cons), 0x60, Function::DeclReturn, l.c_str(),
                                   Function::DeclArgs, element.c_str(), l.c_str(), Function::DeclEnd));
    global->addSymbol(new Function(c, "tail", nodeFunc<void*>(tail), 0x60, Function::DeclReturn, l.c_str(),
                                   Function::DeclArgs, l.c_str(), Function::DeclEnd));
    // The node function depends on how the element is represented. It would be null for a
    // representation headFunction does not list, which canHold can tell beforehand.
    global->addSymbol(new Function(c, "head", headFunction(m_element->machineRep()), 0x60, Function::DeclReturn,
                                   element.c_str(), Function::DeclArgs, l.c_str(), Function::DeclEnd));
    // The order of these two matters: freeze takes member 0 as the value and member 1 as the next
    // pointer.
    addSymbol(new MemberVariable(c, "value", m_element, 0, false, Variable::Attribute(3)));
    addSymbol(new MemberVariable(c, "next", this, 0, false, Variable::Attribute(3)));
    freeze();
}

void ListType::freeze()
{
    const bool wasFrozen = frozen();
    Class::freeze();
    // The offsets are read just once, on the call that really freezes the class. If Class::freeze
    // leaves it unfrozen, they stay unset and a later call can record them.
    if (wasFrozen || !frozen()) return;
    const MemberList& members = memberVariables();
    m_valueOffset = members.at(0)->offset();
    m_nextOffset = members.at(1)->offset();
    // Even a list of ints carries the next pointer in each cell, so the flag has to go whatever
    // the element type is.
    clearTypeFlags(AtomicFlag);
}

int ListType::match(const Type* t, Bindings& bindings) const
{
    // Each list level peels off one element type, so two lists of lists recurse twice before the
    // innermost types are compared and may add to the bindings.
    if (const auto* list = dynamic_cast<const ListType*>(t)) return m_element->match(list->m_element, bindings);
    return Class::match(t, bindings);
}

void ListType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    // A null address prints nothing at all, while a valid address holding a nil list prints "nil".
    if (!valuePointer) return;
    auto* cell = *static_cast<ClassInstance**>(valuePointer);
    if (!cell)
    {
        out << "nil";
        return;
    }
    out << "[";
    for (const char* separator = ""; cell; separator = ", ")
    {
        out << separator;
        // The set is shared with the nested calls and cells are not taken out again here. A list
        // 1, 2 whose second cell leads back to the first prints "[1, 2, ...ad infinitum...]", and
        // a list holding the same inner list [1] twice prints "[[1], [...ad infinitum...]]".
        if (!state.printed.insert(cell).second)
        {
            out << "...ad infinitum...";
            break;
        }
        const ListType* type = listOf(cell);
        type->m_element->outputValueRecursive(out, cellBytes(cell) + type->m_valueOffset, state);
        cell = ValueAccess::load<ClassInstance*>(cellBytes(cell) + type->m_nextOffset);
    }
    out << "]";
}

// The cell must not be nil, since its type is read to find the offset; the same holds for nextOf.
void* ListType::valueOf(ClassInstance* cell) { return cellBytes(cell) + listOf(cell)->m_valueOffset; }

ClassInstance* ListType::nextOf(ClassInstance* cell)
{
    return ValueAccess::load<ClassInstance*>(cellBytes(cell) + listOf(cell)->m_nextOffset);
}

template <typename T>
T ListType::head(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    ClassInstance* cell = firstCell(node, thread);
    // T has to be the native type of the element's representation, because the bytes are loaded
    // without a check; headFunction makes that pairing.
    return ValueAccess::load<T>(cellBytes(cell) + listOf(cell)->m_valueOffset);
}

bool ListType::canHold(const Type* element) { return element && headFunction(element->machineRep()); }

// Representations are single shared objects, so comparing addresses is enough to pick the
// instantiation.
NodeFunc ListType::headFunction(const MachineRep* rep)
{
    if (rep == FloatRep::_rep) return nodeFunc<float>(head<float>);
    if (rep == DoubleRep::_rep) return nodeFunc<double>(head<double>);
    if (rep == IntRep::_rep) return nodeFunc<int32_t>(head<int32_t>);
    if (rep == Int64Rep::_rep) return nodeFunc<int64_t>(head<int64_t>);
    if (rep == PointerRep::_rep) return nodeFunc<void*>(head<void*>);
    if (rep == BoolRep::_rep) return nodeFunc<bool>(head<bool>);
    if (rep == Vector3FloatRep::_rep) return nodeFunc<Vector<float, 3>>(head<Vector<float, 3>>);
    if (rep == Vector2FloatRep::_rep) return nodeFunc<Vector<float, 2>>(head<Vector<float, 2>>);
    if (rep == Vector4FloatRep::_rep) return nodeFunc<Vector<float, 4>>(head<Vector<float, 4>>);
    if (rep == CharRep::_rep) return nodeFunc<int8_t>(head<int8_t>);
    if (rep == ShortRep::_rep) return nodeFunc<int16_t>(head<int16_t>);
    return nullptr;
}

void* ListType::construct_aggregate(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Argument 0 is used without a test, so the call needs at least one; the rest run up to the
    // null that ends argv. Each value is evaluated and linked before the next is evaluated.
    List list(static_cast<const ListType*>(node.type()), thread, node.arg(0));
    for (size_t i = 1; node.argv[i]; ++i)
        list.append(thread, node.arg(i));
    return list.head();
}

void* ListType::cons(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* type = static_cast<const ListType*>(node.type());
    ClassInstance* cell = ClassInstance::allocate(type);
    if (!cell) throw BadInternalListCallException(nullptr);
    type->m_element->nodeEval(cellBytes(cell) + type->m_valueOffset, node.arg(0), thread);
    // The value has been evaluated before the rest of the list, keeping argument order. A nil rest
    // is fine and gives a one-element list.
    void* rest = node.arg(1)->evalAs<void*>(thread);
    std::memcpy(cellBytes(cell) + type->m_nextOffset, &rest, sizeof rest);
    return cell;
}

void* ListType::tail(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    ClassInstance* cell = firstCell(node, thread);
    // For a one-element list this is nil, which is the empty list and not an error.
    return ValueAccess::load<ClassInstance*>(cellBytes(cell) + listOf(cell)->m_nextOffset);
}

} // namespace Qz
