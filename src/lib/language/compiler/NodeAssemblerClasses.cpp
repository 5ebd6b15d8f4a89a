// The node assembler's user-defined object types: classes with their
// generated constructor, and interfaces.
#include "compiler/NodeAssembler.h"

#include "compiler/QzLangContext.h"
#include "compiler/SymbolQueries.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/ReferenceType.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"
#include "types/OpaqueType.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Qz {

namespace {

// Parameters the generated functions declare.
constexpr unsigned generatedParameter = 3;

// The conversion from the type's reference to the type itself.
Function* dereferenceConversion(Context* context, const Type* type, const std::string& reference)
{
    const std::string self = type->fullyQualifiedName().str();
    return new Function(context, type->name().c_str(), nodeFunc(BaseFunctions::dereference), Function::AttrCast,
                        Function::DeclReturn, self.c_str(), Function::DeclArgs, reference.c_str(), Function::DeclEnd);
}

} // namespace

// Declares the class, its reference type, the conversion between them and the allocator, then
// leaves the class scope open for the members. Entries in bases that are not classes are skipped.
Class* NodeAssembler::declareClass(const char* name, SymbolList bases, bool addToRoot)
{
    std::vector<const Class*> classes;
    for (size_t i = 0; i < bases.size(); ++i)
        if (const auto* base = dynamic_cast<const Class*>(bases[i])) classes.push_back(base);
    auto* type = new Class(m_context, name, classes);
    attachDocumentation(type);
    Symbol* into = addToRoot ? m_root->symbol : scope();
    // Both types join their scope before their qualified names are taken for the signatures below.
    into->addSymbol(type);

    // A class Point gets a companion type named Point&.
    auto* reference = new ReferenceType(m_context, (std::string(name) + "&").c_str(), type);
    into->addSymbol(reference);
    into->addSymbol(dereferenceConversion(m_context, type, reference->fullyQualifiedName().str()));
    const std::string self = type->fullyQualifiedName().str();
    type->addSymbol(new Function(m_context, "__allocate", nodeFunc(BaseFunctions::classAllocate), 0,
                                 Function::DeclReturn, self.c_str(), Function::DeclEnd));
    pushScope(type, true);
    return type;
}

// Builds a constructor that takes the object and one value per field, unless the class declares
// its own. With two fields x and y the parameters are this, _0 and _1, and the body assigns _0 to
// x, assigns _1 to y and ends with the object.
void NodeAssembler::generateDefaults(Class* type)
{
    // Done ahead of the early return, so a class with its own constructor is frozen too.
    type->freeze();
    const Type* handle = static_cast<QzLangContext*>(m_context)->typeSymbolHandleType;
    std::vector<const MemberVariable*> fields;
    // Fields of the handle type get no parameter and no assignment. When the context has no such
    // type, every field is kept. Parameter numbers follow this filtered list, not the positions in
    // the class.
    for (const MemberVariable* field : type->memberVariables())
        if (!handle || field->storageClass() != handle) fields.push_back(field);
    // Any overload with the class's name suppresses the generated constructor, whatever its
    // parameters, but only if it was declared directly in this class.
    for (const Symbol* s = type->findSymbol(type->name()); s; s = s->nextOverload())
        if (dynamic_cast<const Function*>(s) && s->scope() == type) return;

    SymbolList parameters = emptySymbolList();
    auto* self = new ParameterVariable(m_context, "this", type, generatedParameter);
    // Collected storage: until the lists below hold them, the parameters are referenced only from here.
    Function::ParameterList declared{self};
    for (size_t i = 0; i < fields.size(); ++i)
    {
        // Room for the underscore, the 20 digits of the largest 64-bit index and the terminator,
        // 22 characters in all.
        char field[24];
        std::snprintf(field, sizeof field, "_%zu", i);
        declared.push_back(
            new ParameterVariable(m_context, field, fields[i]->storageClass(), generatedParameter, Value()));
    }
    parameters.vector->insert(parameters.vector->end(), declared.begin(), declared.end());

    // The frame is opened before the parameters are declared and ended only after the body is
    // built, so the size given to the constructor covers both.
    newStackFrame();
    // Created with a null body, because the body can be built only once the parameters are
    // declared in the constructor's own scope. The setBody() call below fills it in.
    auto* constructor = new Function(m_context, type->name().c_str(), type, int(declared.size()), declared.data(),
                                     static_cast<Node*>(nullptr), Function::AttrPerNodeFunc);
    type->addSymbol(constructor);
    pushScope(constructor, true);
    declareParameters(parameters);
    removeSymbolList(parameters);

    NodeList statements = emptyNodeList();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        Node* field = referenceMemberVariable(fields[i], dereferenceVariable(self));
        // Slot 0 of declared is the object itself, so field 0 takes its value from declared[1],
        // the parameter named _0.
        Node* value = dereferenceVariable(declared[i + 1]);
        Node* assignment = field && value ? binaryOperator("=", field, value) : nullptr;
        if (assignment) statements.vector->push_back(assignment);
    }
    // The object goes last, even when there are no fields, so the body of a constructor declared
    // to return the class ends with it.
    statements.vector->push_back(dereferenceVariable(self));
    Node* body = callBestOverloadedFunction(static_cast<QzLangContext*>(m_context)->statementListFunction, statements);
    removeNodeList(statements);
    constructor->setFrameSize(endStackFrame());
    constructor->setBody(body);
    popScope();
}

// All bases are checked before anything is created. On a null result no symbol was added and no
// scope pushed, so the caller has none to pop; on success the interface's scope stays open.
Interface* NodeAssembler::declareInterface(const char* name, SymbolList bases)
{
    std::vector<Interface*> interfaces;
    for (size_t i = 0; i < bases.size(); ++i)
    {
        // A null entry also fails this cast, which is why the message below tests the pointer
        // before reading its name.
        auto* base = dynamic_cast<Interface*>(bases[i]);
        if (!base)
        {
            freportError("Interface \"%s\" may not inherit from non-interface \"%s\"", name,
                         bases[i] ? bases[i]->name().c_str() : "");
            return nullptr;
        }
        interfaces.push_back(base);
    }
    auto* type = new Interface(m_context, name, interfaces);
    scope()->addSymbol(type);
    attachDocumentation(type);
    // Beside the interface: interfaces of one name in two scopes keep
    // references of two qualified names.
    type->scope()->addSymbol(new ReferenceType(m_context, (std::string(name) + "&").c_str(), type));
    pushScope(type, true);
    return type;
}

// Adds an assignment operator for this interface, taking its reference and a value and returning
// the reference. It goes into the global scope, where the operators of different interfaces share
// the name "=" and are told apart by the qualified types in their signatures.
void NodeAssembler::generateDefaults(Interface* type)
{
    const std::string self = type->fullyQualifiedName().str();
    const std::string reference = type->referenceType()->fullyQualifiedName().str();
    type->globalScope()->addSymbol(new Function(m_context, "=", nodeFunc(BaseFunctions::assign),
                                                Function::AttrOperator | Function::AttrAssign, Function::DeclReturn,
                                                reference.c_str(), Function::DeclArgs, reference.c_str(), self.c_str(),
                                                Function::DeclEnd));
}

} // namespace Qz
