#ifndef QZ_COMPILER_EXPRESSIONACTIONS_H
#define QZ_COMPILER_EXPRESSIONACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

#include <cstdint>

namespace Qz {

class Node;
class Symbol;
class Type;

// The parser's actions for expressions, constants and types. Each takes the
// scanner the parser runs with and returns the rule's value; a null result
// means the rule ends in error, its reason reported (a type modifier that
// does not apply is the one exception: the rule goes on with no type).
namespace ExpressionActions {

// Operators.
Node* assignment(void* scanner, const char* op, Node* left, Node* right);
Node* binary(void* scanner, const char* op, Node* left, Node* right);
// "++"/"--" before or after the operand, or a one-character prefix operator.
Node* prefix(void* scanner, const char* token, Node* operand);
Node* postfix(void* scanner, const char* token, Node* operand);
Node* index(void* scanner, Node* object, NodeList args);
Node* conditional(void* scanner, Node* test, Node* then, Node* otherwise);
Node* cons(void* scanner, Node* head, Node* tail);
Node* value(void* scanner, Node* node);
// The value before a "." that names one of its members.
Node* valuePrefix(void* scanner, Node* object);

// Primary expressions.
Node* memberSymbol(void* scanner, Node* object, Symbol* symbol);
Node* memberCall(void* scanner, Node* object, Symbol* symbol, NodeList args);
Node* memberIdentifier(void* scanner, Node* object, Name name);
Node* nakedOperator(void* scanner, const char* op);
Node* symbolValue(void* scanner, Symbol* symbol);
Node* symbolCall(void* scanner, Symbol* symbol, NodeList args);
Node* identifierValue(void* scanner, Name name);
Node* identifierCall(void* scanner, Name name, NodeList args);
Node* prefixedSymbolValue(void* scanner, Symbol* symbol);
Node* prefixedSymbolCall(void* scanner, Symbol* symbol, NodeList args);
Node* typeConstructorValue(void* scanner, Type* tag);
Node* typeConstructorCall(void* scanner, Type* tag, NodeList args);
Node* typeCall(void* scanner, Type* type, NodeList args);
Node* expressionCall(void* scanner, Node* function, NodeList args);
// An omitted argument of a call ("f(, 1)").
Node* omittedArgument(void* scanner);
// "f()" holds one omitted argument: it is a call without arguments.
NodeList argumentSlots(void* scanner, NodeList args);

// Aggregate initializers ("T { a, { b, c } }"), built with the type on top
// of the type stack; nested initializers build the type of their field.
Node* emptyAggregate(void* scanner);
// Pushes the first field's type; false (reported) without a type to build.
bool beginAggregateFields(void* scanner);
// Replaces the field type on the stack by that of field `index`.
void nextFieldType(void* scanner, size_t index);
Node* aggregate(void* scanner, NodeList args, bool initializerList);

// Constants.
Node* integerConstant(void* scanner, int64_t value);
Node* floatConstant(void* scanner, float value);
Node* boolConstant(void* scanner, bool value);
Node* stringConstant(void* scanner, Object* string);
Node* charConstant(void* scanner, int64_t code);
Node* symbolicConstant(void* scanner, Symbol* constant);
Node* nilConstant(void* scanner);

// Types.
Symbol* scopePrefix(void* scanner, Symbol* scope);
Type* modifiedType(void* scanner, Symbol* modifier, Type* type);
// "T[U]": a type where dimensions belong is refused.
Type* typeBetweenBrackets(void* scanner, Type* element, Type* bracketed);
void firstArrayDimension(void* scanner, int64_t dimension);
void nextArrayDimension(void* scanner, int64_t dimension);
Type* arrayType(void* scanner, Type* element);
Type* listType(void* scanner, Type* element);
// One type is itself; other counts make tuple types.
Type* parenthesizedTypes(void* scanner, SymbolList types);
Type* functionType(void* scanner, Type* result, SymbolList arguments);

} // namespace ExpressionActions

} // namespace Qz

#endif
