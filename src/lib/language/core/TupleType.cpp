/*
 * Builds a tuple as a class with one field per element and declares the symbols through which
 * programs reference, assign and construct it. load() adds the fields to the tuple's own scope and
 * the reference type, conversion, assignment and constructors to the global module. Both
 * constructors take the class from the calling node's type, so the same two functions serve all
 * tuple types.
 */
#include "core/TupleType.h"

#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace Qz {

TupleType::TupleType(Context* context, const char* name, const std::vector<const Type*>& elements)
    : Class(context, name, static_cast<Class*>(nullptr)), m_elements(elements.begin(), elements.end())
{
    clearTypeFlags(MutableObjectFlag);
}

void TupleType::load()
{
    Context* c = context();
    Symbol* global = globalModule();
    const std::string n = name().str();
    const std::string reference = n + "&";
    // Collected storage: until the constructor holds them, the parameters are referenced only from here.
    Function::ParameterList parameters;
    // Each element gives a field and a constructor parameter of the same name and type:
    // "(int,float)" gets _0 as int and _1 as float. The 24-byte buffer has room for the
    // underscore, the 20 digits of the largest 64-bit index and the terminator.
    for (size_t i = 0; i < m_elements.size(); ++i)
    {
        char field[24];
        std::snprintf(field, sizeof field, "_%zu", i);
        addSymbol(new MemberVariable(c, field, m_elements[i], 0, false, Variable::Attribute(3)));
        parameters.push_back(new ParameterVariable(c, field, m_elements[i], 3));
    }
    global->addSymbol(new ReferenceType(c, reference.c_str(), this));
    global->addSymbol(new Function(c, n.c_str(), nodeFunc<void*>(BaseFunctions::dereference), 0x68,
                                   Function::DeclReturn, n.c_str(), Function::DeclArgs, reference.c_str(),
                                   Function::DeclEnd));
    global->addSymbol(new Function(c, "=", nodeFunc<void*>(BaseFunctions::assign), 3, Function::DeclReturn,
                                   reference.c_str(), Function::DeclArgs, reference.c_str(), n.c_str(),
                                   Function::DeclEnd));
    global->addSymbol(new Function(c, n.c_str(), nodeFunc<void*>(defaultConstructor), 0,
                                   Function::DeclReturn, n.c_str(), Function::DeclEnd));
    // The parameters go in as objects here, not as type names like in the declarations around it,
    // so the constructor has one for each element in field order.
    global->addSymbol(new Function(c, n.c_str(), this, int(parameters.size()), parameters.data(),
                                   nodeFunc<void*>(aggregateConstructor), 0x60));
    addSymbol(new Function(c, "__allocate", nodeFunc<void*>(defaultConstructor), 0, Function::DeclReturn,
                           n.c_str(), Function::DeclEnd));
}

// The pointer leads to the slot that holds the object's reference, not to the object. A null slot
// prints nothing, while a slot holding null prints "nil".
void TupleType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    if (!valuePointer) return;
    auto* object = *static_cast<char**>(valuePointer);
    if (!object)
    {
        out << "nil";
        return;
    }
    out << "(";
    // The object is recorded before its fields are printed, which ends the recursion on a cycle.
    // It stays recorded afterwards, so a pair holding the same tuple twice prints as "((1, 2),
    // (...ad infinitum...))".
    if (!state.printed.insert(object).second)
        out << "...ad infinitum...";
    else
    {
        const char* separator = "";
        for (const MemberVariable* member : memberVariables())
        {
            out << separator;
            separator = ", ";
            // Member offsets count from behind a pointer-sized header: with 8-byte pointers,
            // offset 8 lies at byte 16 of the object.
            member->storageClass()->outputValueRecursive(out, object + sizeof(void*) + member->offset(), state);
        }
    }
    out << ")";
}

void* TupleType::defaultConstructor(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return ClassInstance::allocate(static_cast<const Class*>(node.type()));
}

void* TupleType::aggregateConstructor(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* tuple = static_cast<const Class*>(node.type());
    ClassInstance* instance = ClassInstance::allocate(tuple);
    const MemberList& members = tuple->memberVariables();
    // The argument array ends with a null entry and may itself be null, so both are tested before
    // an argument is used. Each value is evaluated straight into its field, in element order.
    for (size_t i = 0; node.argv && node.argv[i] && i < members.size(); ++i)
        members[i]->storageClass()->nodeEval(instance->field(i), node.arg(i), thread);
    return instance;
}

} // namespace Qz
