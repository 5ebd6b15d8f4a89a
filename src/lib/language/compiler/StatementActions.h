#ifndef QZ_COMPILER_STATEMENTACTIONS_H
#define QZ_COMPILER_STATEMENTACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

namespace Qz {

class Node;
class Symbol;
class Type;

// The parser's actions for statements and declarations. Each takes the
// scanner the parser runs with and returns the rule's value; a null node (a
// false result) means the rule ends in error, its reason reported.
namespace StatementActions {

// The whole source as statements: its frame, the program's root.
void statementUnit(void* scanner, NodeList statements);
// Appends a statement to the list; false after a return ("Statement unreachable.").
bool appendStatement(void* scanner, NodeList list, Node* statement);
// The empty statement: a no-op, which statement lists leave out.
Node* nothing(void* scanner);
// A braced block: its statement, a statement list or a no-op; closes its scope.
Node* block(void* scanner, Symbol* scope, NodeList statements);
// The anonymous scope of a block or a loop header, pushed; null when none
// could be made.
Symbol* openScope(void* scanner);
// Pops the scope stack down to and including the scope's entry (with the
// names used in it); nothing when it is not on the stack.
void closeScope(void* scanner, Symbol* scope);

// Control statements, each a call of the bool type's control function.
Node* ifStatement(void* scanner, Node* test, Node* then, Node* otherwise);
Node* whileStatement(void* scanner, Node* test, Node* body);
Node* doWhileStatement(void* scanner, Node* body, Node* test);
Node* repeatStatement(void* scanner, Node* count, Node* body);
// The loops close the scope their header opened.
Node* forStatement(void* scanner, Symbol* scope, Node* init, Node* test, Node* step, Node* body);
Node* always(void* scanner);
// The loop variable of a for_each, declared with the collection's element type.
Node* forEachVariable(void* scanner, Name name, Node* collection);
Node* forEachStatement(void* scanner, Symbol* scope, Node* declaration, Node* collection, Node* body);
// The index variables of a for_index followed by the array; an empty list
// (reported) when the array is no collection.
NodeList forIndexHeader(void* scanner, NameList names, Node* array, bool& failed);
Node* forIndexStatement(void* scanner, Symbol* scope, NodeList header, Node* body);
Node* jump(void* scanner, const char* function);

// Declarations.
Type* declarationType(void* scanner, Type* type);
void beginDeclaration(void* scanner, Type* type, bool global);
// The declaration's initializers as one node; pops the declared type when there is one.
Node* declaration(void* scanner, NodeList initializers, bool typed);
// False when the initializer ends the rule in error.
bool initializer(void* scanner, NodeList list, Name name, Node* value);
// The name of a symbol declared again; null (reported) when it is declared in the current scope.
Name initializerSymbol(void* scanner, Symbol* symbol);

// Variables and suffixes in expressions: the field of an object, and a
// constant given to a function of the module "suffix" ("10 px").
Node* memberVariable(void* scanner, Node* object, Symbol* member);
Node* suffixedConstant(void* scanner, Node* constant, Name suffix);

// ":=" and "alias:".
bool alias(void* scanner, Name name, Symbol* target);
bool selfDefinition(void* scanner, Symbol* name, Symbol* target);
bool constantDefinition(void* scanner, Name name, Node* value, bool negated);

} // namespace StatementActions

} // namespace Qz

#endif
