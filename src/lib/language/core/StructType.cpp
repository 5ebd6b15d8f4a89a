/*
 * Builds record types and publishes the symbols a program needs to use them. The constructor only
 * stores the field list; load, run when the type is added to a scope, turns it into member
 * variables, a reference type, conversion and assignment functions, an allocator and a
 * constructor. At run time the allocator yields an instance, which aggregateConstructor receives
 * as argument 0 and fills.
 */
#include "core/StructType.h"

#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/TupleType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"

#include <string>

namespace Qz {

StructType::StructType(Context* context, const char* name, const FieldList& fields)
    : Class(context, name, static_cast<Class*>(nullptr))
{
    for (const auto& [field, type] : fields)
        m_fields.emplace_back(GCString(field.c_str(), field.size()), type);
}

void StructType::load()
{
    Context* c = context();
    // Symbol::addSymbol sets the scope before it calls load, so the enclosing scope is known here;
    // load relies on having one.
    Symbol* enclosing = scope();
    const std::string n = name().str();
    const std::string reference = n + "&";
    const std::string qualified = fullyQualifiedName().str();
    const Name enclosingName = enclosing ? enclosing->fullyQualifiedName() : Name();
    const std::string qualifiedReference =
        (enclosingName.isNull() ? std::string("$noname$") : enclosingName.str()) + "." + reference;

    // Collected storage: until the constructor holds them, the parameters are referenced only from here.
    Function::ParameterList parameters{new ParameterVariable(c, "this", this, 3)};
    // One pass keeps members and parameters in step: with "this" at index 0, field i is parameter
    // i + 1, the offset aggregateConstructor uses.
    for (const auto& [field, type] : m_fields)
    {
        addSymbol(new MemberVariable(c, field.c_str(), type, 0, false, Variable::Attribute(3)));
        parameters.push_back(new ParameterVariable(c, field.c_str(), type, 3, Value()));
    }
    enclosing->addSymbol(new ReferenceType(c, reference.c_str(), this));
    // Bears the type's own name, so it joins that name's overload chain in the enclosing scope.
    enclosing->addSymbol(new Function(c, n.c_str(), nodeFunc<void*>(BaseFunctions::dereference), 0x68,
                                      Function::DeclReturn, qualified.c_str(), Function::DeclArgs,
                                      qualifiedReference.c_str(), Function::DeclEnd));
    enclosing->addSymbol(new Function(c, "=", nodeFunc<void*>(BaseFunctions::assign), 3, Function::DeclReturn,
                                      qualifiedReference.c_str(), Function::DeclArgs, qualifiedReference.c_str(),
                                      qualified.c_str(), Function::DeclEnd));
    addSymbol(new Function(c, "__allocate", nodeFunc<void*>(defaultConstructor), 0, Function::DeclReturn,
                           qualified.c_str(), Function::DeclEnd));
    addSymbol(new Function(c, n.c_str(), this, int(parameters.size()), parameters.data(),
                           nodeFunc<void*>(aggregateConstructor), 0x60));
}

void* StructType::defaultConstructor(const Node& node, Thread& thread)
{
    return TupleType::defaultConstructor(node, thread);
}

void* StructType::aggregateConstructor(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    auto* instance = static_cast<ClassInstance*>(node.arg(0)->evalAs<void*>(thread));
    if (!instance) throw NilArgumentException(thread, nullptr);
    const auto* record = static_cast<const Class*>(instance->type);
    const MemberList& members = record->memberVariables();
    // A null in argv ends the loop early: with three fields and two values, fields 0 and 1 are
    // written and field 2 keeps what it held. Each value is evaluated straight into its field's
    // storage.
    for (size_t i = 0; node.argv[i + 1] && i < members.size(); ++i)
        members[i]->storageClass()->nodeEval(instance->field(i), node.arg(i + 1), thread);
    return instance;
}

} // namespace Qz
