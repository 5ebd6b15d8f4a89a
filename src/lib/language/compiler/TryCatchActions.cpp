/*
 * Builds the nodes for throw, try and catch by calling functions looked up by name through the
 * scanner's assembler. The first clause starts a list whose slot 0 is empty, and the finished try
 * statement puts its body there and releases the list.
 */
#include "compiler/TryCatchActions.h"

#include "compiler/Parse.h"
#include "compiler/Scanner.h"
#include "compiler/StatementActions.h"
#include "core/Type.h"
#include "exec/Node.h"

#include <initializer_list>
#include <string>

namespace Qz::TryCatchActions {

namespace {

NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }

// The function of that name over the nodes.
Node* call(void* scanner, const char* function, std::initializer_list<Node*> args)
{
    NodeAssembler& a = assembler(scanner);
    NodeList list = a.emptyNodeList();
    for (Node* arg : args)
        list.vector->push_back(arg);
    Node* node = a.callBestFunction(function, list);
    a.removeNodeList(list);
    return node;
}

} // namespace

Node* throwValue(void* scanner, Node* value)
{
    Node* node = call(scanner, "__throw", {value});
    if (!node)
    {
        // The value itself must not be null, but it may have no type; the message then names none.
        const Type* type = value->type();
        ParseError(scanner, "Cannot throw value of type %s", type ? type->fullyQualifiedName().c_str() : "");
    }
    return node;
}

Node* rethrow(void* scanner)
{
    Node* node = call(scanner, "__rethrow", {});
    if (!node) ParseError(scanner, "Cannot rethrow value");
    return node;
}

Node* catchDeclaration(void* scanner, Type* type, Name name)
{
    NodeAssembler& a = assembler(scanner);
    // The declared type comes off the assembler's stack first, so this happens even when the
    // declaration fails.
    a.popType();
    Node* declaration = nullptr;
    if (Node* exception = call(scanner, "__exception", {}))
    {
        // The type has to be set before the variable is declared with the exception as its
        // initializer.
        a.declarationType(type, false);
        declaration = a.declareInitializer(name, exception);
    }
    if (!declaration) ParseError(scanner, "Unexpected error in catch_declaration.");
    return declaration;
}

Node* catchClause(void* scanner, Symbol* scope, Node* declaration, Node* body)
{
    Node* clause = declaration ? call(scanner, "__catch", {declaration, body}) : call(scanner, "__catch_all", {body});
    // The scope is closed only after the clause is built, and also when building it failed.
    StatementActions::closeScope(scanner, scope);
    return clause;
}

NodeList firstCatchClause(void* scanner, Node* clause)
{
    NodeList list = assembler(scanner).newNodeList(nullptr);
    list.vector->push_back(clause);
    return list;
}

Node* tryCatch(void* scanner, Node* body, NodeList clauses)
{
    NodeAssembler& a = assembler(scanner);
    // Fills the slot that firstCatchClause left null; without it the first argument would be
    // missing.
    clauses[0] = body;
    Node* node = a.callBestFunction("__try", clauses);
    a.removeNodeList(clauses);
    return node;
}

} // namespace Qz::TryCatchActions
