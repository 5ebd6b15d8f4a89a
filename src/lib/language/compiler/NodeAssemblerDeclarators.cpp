// The node assembler's declarations of variables: the declared type, each
// declarator with its initial value, constant suffixes, and for_each loops.
#include "compiler/NodeAssembler.h"

#include "compiler/QzLangContext.h"
#include "core/ASTNode.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"
#include "modules/Module.h"

namespace Qz {

namespace {

// Searches a whole overload chain for its first symbol of type Kind. It rewinds to
// firstOverload(), so the answer does not depend on which member of the chain the lookup returned.
// A null head gives null, so the result of findSymbol can be passed in unchecked.
template <typename Kind>
Kind* firstInChain(Symbol* head)
{
    for (Symbol* s = head ? head->firstOverload() : nullptr; s; s = s->nextOverload())
        if (auto* kind = dynamic_cast<Kind*>(s)) return kind;
    return nullptr;
}

const char* text(Name name) { return name.isNull() ? "" : name.c_str(); }

std::string qualified(const Type* type) { return type ? type->fullyQualifiedName().str() : std::string(); }

} // namespace

// Sets the state that later declareInitializer calls read. A null type means that each variable
// takes the type of its initial value. resolvePatterns resets the type to null but leaves the
// global flag as set here.
void NodeAssembler::declarationType(const Type* type, bool global)
{
    m_declarationType = type;
    m_declarationGlobal = global;
}

// Queues the declarator and declares it at once, choosing by the global flag first, then by
// declared type and scope. In a class scope the result is null even though members were declared,
// so a null return does not by itself tell the caller that something failed.
Node* NodeAssembler::declareInitializer(Name name, Node* value)
{
    m_pendingDeclarators.push_back({name, value});
    static const char* const untyped = "Cannot use default constructor with implicit type declaration (what type is it?).";
    Symbol* into = scope();
    if (m_declarationGlobal)
    {
        if (Node* node = declareVariables(m_declarationType, "=", GlobalVariables)) return node;
        if (m_declarationType)
            freportError("Illegal assignment to %s.", text(name));
        else
            reportError(untyped);
        return nullptr;
    }
    if (!m_declarationType)
    {
        // An untyped declaration is refused in a class or interface. The queued declarator is
        // dropped first, or the next declaration would pick it up along with its own.
        if (dynamic_cast<Class*>(into) || dynamic_cast<Interface*>(into))
        {
            m_pendingDeclarators.clear();
            reportError("let may not be used in this context.");
            return nullptr;
        }
        if (Node* node = declareVariables(nullptr, "=", StackVariables)) return node;
        reportError(untyped);
        return nullptr;
    }
    if (dynamic_cast<Class*>(into))
    {
        // Member variables are recorded on the class and produce no node to execute, hence the
        // null.
        declareMemberVariables(m_declarationType);
        return nullptr;
    }
    if (dynamic_cast<Interface*>(into))
    {
        m_pendingDeclarators.clear();
        reportError("An interface may not have member variables");
        return nullptr;
    }
    if (Node* node = declareVariables(m_declarationType, "=", StackVariables)) return node;
    freportError("Illegal assignment to %s.", text(name));
    return nullptr;
}

// Finds the value of a variable declared without one: a call of the function in the type's own
// overload chain that takes no arguments and returns exactly this type. Failing that, a class
// yields a constant made from the class itself, and other types yield null, which declareVariables
// takes as "no assignment".
Node* NodeAssembler::defaultValue(const Type* type)
{
    for (const Symbol* s = type->firstOverload(); s; s = s->nextOverload())
    {
        const auto* function = dynamic_cast<const Function*>(s);
        if (!function || function->numArgs() != 0 || function->returnType() != type) continue;
        NodeList none = emptyNodeList();
        Node* call = callBestOverloadedFunction(function, none);
        removeNodeList(none);
        return call;
    }
    if (dynamic_cast<const Class*>(type)) return constant(type);
    return nullptr;
}

Node* NodeAssembler::declareVariables(const Type* type, const char* op, VariableType kind)
{
    // The queue is emptied before any work, so the early returns below leave nothing behind for
    // the next declaration. The clear() is needed because a moved-from container may hold
    // anything.
    const auto declarators = std::move(m_pendingDeclarators);
    m_pendingDeclarators.clear();
    NodeList made = emptyNodeList();
    for (const Initializer& declarator : declarators)
    {
        // A declared type applies to every declarator, otherwise each takes its own value's type:
        // with a null type, the values 1 and "a" give two variables of different types. With
        // neither a type nor a typed value there is nothing to declare.
        const Type* variableType = type ? type : declarator.value ? declarator.value->type() : nullptr;
        if (!variableType)
        {
            removeNodeList(made);
            return nullptr;
        }
        // This also catches an implicit type, so an untyped declaration initialized with nil is
        // refused.
        if (variableType == m_context->nilType())
        {
            freportError("cannot declare variable \"%s\" as type nil", text(declarator.name));
            removeNodeList(made);
            return nullptr;
        }
        Node* value = declarator.value ? declarator.value : defaultValue(variableType);
        Variable* variable = nullptr;
        if (kind == GlobalVariables)
            variable = declareGlobalVariable(variableType, declarator.name.isNull() ? m_context->internName("$noname$")
                                                                                    : declarator.name);
        else
        {
            // The | binds tighter than the ?:, so ImplicitType is added only when no type was
            // declared.
            variable = declareStackVariable(variableType, declarator.name, type ? 3 : 3 | Variable::ImplicitType);
            attachDocumentation(variable);
        }
        Node* node = referenceVariable(variable);
        if (!node)
        {
            freportError("Unable to reference \"%s\"", text(declarator.name));
            removeNodeList(made);
            return nullptr;
        }
        if (value)
        {
            // The type is read before assignmentOperator takes the value into a larger expression,
            // so the report names what the value was at first.
            const Type* valueType = value->type();
            node = assignmentOperator(op, node, value);
            if (!node)
            {
                freportError("Unable to cast \"%s\" to \"%s\"", qualified(valueType).c_str(),
                             qualified(variableType).c_str());
                removeNodeList(made);
                return nullptr;
            }
        }
        made.vector->push_back(node);
    }
    // One declarator gives its bare node, none gives a no-op, and several are joined in a
    // statement list in the order of declaration: for two declarators, a call with both nodes as
    // arguments.
    Node* result = nullptr;
    if (made.size() == 1)
        result = made[0];
    else if (made.size() == 0)
        result = noOpCall();
    else
        result = callBestOverloadedFunction(static_cast<QzLangContext*>(m_context)->statementListFunction, made);
    removeNodeList(made);
    return result;
}

// Turns a suffixed constant into a call of the function with the suffix's name in the module
// "suffix", with the value as its only argument. Null means the report was made, either because no
// such function exists or because none of its overloads takes the value.
Node* NodeAssembler::suffix(Node* value, Name name)
{
    // The module is kept once found. While it is not found the search is repeated, so a module
    // loaded later is still picked up.
    if (!m_suffixModule)
        m_suffixModule = firstInChain<Module>(m_context->globalModule()->findSymbol(m_context->internName("suffix")));
    Function* function = m_suffixModule ? firstInChain<Function>(m_suffixModule->findSymbol(name)) : nullptr;
    Node* call = nullptr;
    if (function)
    {
        NodeList argument = newNodeList(value);
        call = callBestOverloadedFunction(function, argument);
        removeNodeList(argument);
    }
    if (!call) freportError("Unknown suffix \"%s\".", text(name));
    return call;
}

Node* NodeAssembler::noOpCall()
{
    NodeList none = emptyNodeList();
    Node* node = callBestOverloadedFunction(static_cast<QzLangContext*>(m_context)->noOpFunction, none);
    removeNodeList(none);
    return node;
}

// Builds the loop as a call of "__for_each". A null body becomes a no-op, since the call needs all
// three arguments.
Node* NodeAssembler::foreachStatement(Node* declaration, Node* collection, Node* body)
{
    if (!body) body = noOpCall();
    if (!body) return nullptr;
    // A node without a type counts as unresolved too.
    const auto unresolved = [](const Node* node) {
        const Type* type = node->type();
        return !type || (type->typeFlags() & Type::UnresolvedFlag);
    };
    if (allowUnresolved() && (unresolved(collection) || unresolved(body)))
    {
        // The placeholder holds collection, declaration, body, while the call below passes
        // declaration, collection, body. Code that resolves the placeholder must follow the order
        // used here.
        auto* placeholder = new ASTForEach(m_context->placeholder<UnresolvedCall>(), {collection, declaration, body},
                                           placeholderPosition(), scopeChain());
        recordScope(placeholder);
        markCurrentFunctionUnresolved();
        return placeholder;
    }
    NodeList arguments = newNodeList(declaration);
    arguments.vector->push_back(collection);
    arguments.vector->push_back(body);
    Node* loop = callControlFunction("__for_each", arguments);
    removeNodeList(arguments);
    return loop;
}

// Looks for the function in the scope of the bool type first and falls back to the general search
// by name. A name the context does not know skips the first search.
Node* NodeAssembler::callControlFunction(const char* name, NodeList args)
{
    const Type* boolType = m_context->boolType();
    const Name interned = m_context->lookupName(name);
    Function* function = boolType && !interned.isNull() ? firstInChain<Function>(boolType->findSymbol(interned)) : nullptr;
    return function ? callBestOverloadedFunction(function, args) : callBestFunction(name, args);
}

} // namespace Qz
