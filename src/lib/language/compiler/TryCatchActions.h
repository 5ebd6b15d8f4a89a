#ifndef QZ_COMPILER_TRYCATCHACTIONS_H
#define QZ_COMPILER_TRYCATCHACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

namespace Qz {

class Node;
class Symbol;
class Type;

// The parser's actions for throw, try and catch: calls of the exception
// type's functions. A null node means the rule ends in error, its reason
// reported.
namespace TryCatchActions {

Node* throwValue(void* scanner, Node* value);
// "throw;": the exception being handled, thrown again.
Node* rethrow(void* scanner);
// The variable a clause binds the exception to; pops the declared type.
Node* catchDeclaration(void* scanner, Type* type, Name name);
// A clause with its binding, or for every exception (null binding); closes
// the scope its header opened.
Node* catchClause(void* scanner, Symbol* scope, Node* declaration, Node* body);
// The clauses start after a place kept for the body of the try.
NodeList firstCatchClause(void* scanner, Node* clause);
Node* tryCatch(void* scanner, Node* body, NodeList clauses);

} // namespace TryCatchActions

} // namespace Qz

#endif
