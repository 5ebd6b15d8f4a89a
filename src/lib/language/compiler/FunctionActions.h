#ifndef QZ_COMPILER_FUNCTIONACTIONS_H
#define QZ_COMPILER_FUNCTIONACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

namespace Qz {

class Function;
class Node;
class ParameterVariable;
class Type;
class Variable;

// The parser's actions for functions: parameters, the headers of functions,
// operators, methods and anonymous functions, their bodies, return
// statements, type variables and the variables a function captures. Each
// takes the scanner the parser runs with; a null result means the rule ends
// in error, its reason reported.
namespace FunctionActions {

// A parameter of the type on top of the type stack, which it pops; a null
// name for a parameter without one. A default is converted to the type and
// computed now.
ParameterVariable* parameter(void* scanner, Type* type, Name name, Node* defaultValue);
// The default value "= value": it must be a constant.
Node* parameterDefault(void* scanner, Node* value);
SymbolList firstParameter(void* scanner, ParameterVariable* parameter);
// False (reported) for a parameter without a default after one with a default.
bool appendParameter(void* scanner, SymbolList list, ParameterVariable* parameter);

enum class Kind
{
    Operator,
    Function,
    Method,
    Lambda,
};
// Declares the function of that kind (a lambda has no name; a null return
// type is taken from the body) and drops the parameter list. When the
// declaration fails (reported), `failed` is set and the result is an
// anonymous stand-in, so that the body still compiles and
// reports only its own errors.
Function* prolog(void* scanner, Kind kind, Name name, Type* returnType, SymbolList parameters, bool& failed);
// The function with its body; a null body for a declaration without one.
Function* body(void* scanner, Function* function, Node* body);
// A function whose body the parser gave up: its frame and scope close.
void abandon(void* scanner, Function* function);
// An anonymous function as a value.
Node* lambdaValue(void* scanner, Function* function);
// "return;" (null value) and "return value;".
Node* returnStatement(void* scanner, Node* value);
// 'name in a type.
Type* typeVariable(void* scanner, Name name);

// The variable a name refers to inside the current function: a local of an
// enclosing function becomes a captured variable of the current one. Null
// for such a local outside every function.
const Variable* visibleVariable(void* scanner, const Variable* variable);

} // namespace FunctionActions

} // namespace Qz

#endif
