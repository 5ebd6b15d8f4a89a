/*
 * Turns the pieces of a function that the parser recognizes into symbols and nodes, working
 * through the assembler held by the scanner. A header runs from parameter through firstParameter
 * and appendParameter to prolog, which declares the function; body then completes it, or abandon
 * closes what was opened for it. Return statements met in between act on the assembler's current
 * function and may settle its return type. Since the type stack, the lists and the scopes belong
 * to that shared assembler, the calls must follow the order of the source.
 */
#include "compiler/FunctionActions.h"

#include "compiler/Parse.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "compiler/StatementActions.h"
#include "compiler/SymbolQueries.h"
#include "compiler/TypeVariable.h"
#include "core/Function.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/Node.h"
#include "types/VoidType.h"

namespace Qz::FunctionActions {

namespace {

NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }
// The cast is unchecked, so the assembler must have been made with a QzLangContext.
QzLangContext& context(void* scanner) { return *static_cast<QzLangContext*>(assembler(scanner).context()); }

// Parameters are typed and take their arguments' values.
constexpr unsigned parameterAttributes = 3;

// The pointer leads into `text`, which must outlive its use; two names in one message need two
// strings.
const char* nameOf(const Symbol* symbol, std::string& text)
{
    text = qualifiedName(symbol);
    return text.c_str();
}

bool hasDefault(const Symbol* symbol)
{
    const auto* parameter = dynamic_cast<const ParameterVariable*>(symbol);
    return parameter && parameter->hasDefault();
}

} // namespace

ParameterVariable* parameter(void* scanner, Type* type, Name name, Node* defaultValue)
{
    NodeAssembler& a = assembler(scanner);
    // Popped before anything can fail, so the type stack is level again on the error paths too.
    a.popType();
    const char* parameterName = name.isNull() ? "__" : name.c_str();
    if (!defaultValue) return new ParameterVariable(a.context(), parameterName, type, parameterAttributes);
    Node* converted = a.cast(defaultValue, type);
    if (!converted)
    {
        std::string from, to;
        ParseError(scanner, "Cannot cast %s to %s for default value of parameter %s.",
                   nameOf(defaultValue->type(), from), nameOf(type, to), parameterName);
        return nullptr;
    }
    Value value;
    if (!a.evaluateDefaultValue(converted, name, value)) return nullptr;
    return new ParameterVariable(a.context(), parameterName, type, parameterAttributes, value);
}

// A constant's node has its type as its symbol, whereas a call's has a function and a variable's a
// variable; the cast therefore tells constants from the rest.
Node* parameterDefault(void* scanner, Node* value)
{
    if (!value || !dynamic_cast<const Type*>(value->symbol))
    {
        ParseError(scanner, "Parameter default value must be a constant expression.");
        return nullptr;
    }
    return value;
}

SymbolList firstParameter(void* scanner, ParameterVariable* parameter)
{
    return assembler(scanner).newSymbolList(parameter);
}

// Looking at the last parameter is enough, as each one appended before passed the same test: after
// `a, b = 1` a plain `c` is refused.
bool appendParameter(void* scanner, SymbolList list, ParameterVariable* parameter)
{
    if (list.size() > 0 && hasDefault(list[list.size() - 1]) && !parameter->hasDefault())
    {
        ParseError(scanner, "Default value missing for parameter %s.", parameter->name().c_str());
        return false;
    }
    list.vector->push_back(parameter);
    return true;
}

Function* prolog(void* scanner, Kind kind, Name name, Type* returnType, SymbolList parameters, bool& failed)
{
    NodeAssembler& a = assembler(scanner);
    Function* function = nullptr;
    switch (kind)
    {
    case Kind::Operator:
        function = a.declareFunction(name.c_str(), returnType, parameters,
                                     Function::AttrOperator | Function::AttrPerNodeFunc, true);
        break;
    case Kind::Function:
        function = a.declareFunction(name.c_str(), returnType, parameters, Function::AttrPerNodeFunc, true);
        break;
    case Kind::Method:
        if (a.classScope())
            function = a.declareMemberFunction(name.c_str(), returnType, parameters, Function::AttrPerNodeFunc);
        else ParseError(scanner, "method declaration not allowed in this context.");
        break;
    case Kind::Lambda:
        function =
            a.declareFunction(nullptr, returnType, parameters, Function::AttrLambda | Function::AttrPerNodeFunc, true);
        break;
    }
    failed = !function;
    if (failed) function = a.declareFunction(nullptr, returnType, parameters, Function::AttrPerNodeFunc, true);
    // Dropped only here, because the replacement declaration above reads the list a second time.
    a.removeSymbolList(parameters);
    return function;
}

Function* body(void* scanner, Function* function, Node* body)
{
    return assembler(scanner).declareFunctionBody(function, body);
}

void abandon(void* scanner, Function* function)
{
    NodeAssembler& a = assembler(scanner);
    // Searches outward, past scopes opened inside the function. A function that is null or no
    // longer open is left alone, so no frame of another function is ended.
    for (const ScopeState* s = a.scopeState(); s && function; s = s->parent)
        if (s->symbol == function)
        {
            a.endStackFrame();
            StatementActions::closeScope(scanner, function);
            return;
        }
}

Node* lambdaValue(void* scanner, Function* function)
{
    return function ? assembler(scanner).functionConstant(function, false) : nullptr;
}

Node* returnStatement(void* scanner, Node* value)
{
    NodeAssembler& a = assembler(scanner);
    Function* function = a.currentFunction();
    if (!function)
    {
        ParseError(scanner, "Cannot return outside of a function.");
        return nullptr;
    }
    function->setHasReturnStatement(true);
    const Type* voidType = context(scanner).voidType;
    NodeList args = a.emptyNodeList();
    if (value)
    {
        // The first return decides an open return type: after `return 1;` a later `return 2.5;` is
        // cast to the type of 1. This comes before the void test, which must see the type just
        // set.
        if (!function->returnType()) function->setReturnType(value->type());
        const Type* returnType = function->returnType();
        std::string from, to;
        if (returnType == voidType)
        {
            ParseError(scanner, "Cannot cast return expression of type %s to void in %s.", nameOf(value->type(), from),
                       nameOf(function, to));
            return nullptr;
        }
        Node* converted = returnType ? a.cast(value, returnType) : nullptr;
        if (!converted)
        {
            ParseError(scanner, "Cannot cast %s to return %s.", nameOf(value->type(), from), nameOf(returnType, to));
            return nullptr;
        }
        args.vector->push_back(converted);
    }
    else if (!function->returnType()) function->setReturnType(voidType);
    // The list is empty for a plain return and holds the one converted value otherwise, and the
    // overload is chosen by it.
    Node* node = a.callBestFunction("__return", args);
    a.removeNodeList(args);
    return node;
}

Type* typeVariable(void* scanner, Name name) { return assembler(scanner).declareTypeVariable(name.c_str()); }

// Anything but a stack variable passes through unchanged, and so does null, since dynamic_cast of
// null gives null.
const Variable* visibleVariable(void* scanner, const Variable* variable)
{
    NodeAssembler& a = assembler(scanner);
    const auto* local = dynamic_cast<const StackVariable*>(variable);
    return local ? a.frameVariableFor(local) : variable;
}

} // namespace Qz::FunctionActions
