/*
 * Turns the parser's expression and type rules into nodes and types by asking the scanner's
 * NodeAssembler for them. A null operand stands for an error met earlier, so most actions pass
 * null on without a second message. Actions that take an argument list drop it on every path,
 * except argumentSlots(), which hands a list back. State between rules lives in the assembler: the
 * prefix scope for qualified names, the stack of expected types for aggregates and the array
 * dimensions. An action that ends such a construct must clear its part, or the next expression
 * would be read with it.
 */
#include "compiler/ExpressionActions.h"

#include "compiler/FunctionActions.h"
#include "compiler/Parse.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "compiler/SymbolQueries.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/ListType.h"
#include "core/Signature.h"
#include "core/Symbol.h"
#include "core/SymbolicConstant.h"
#include "core/Type.h"
#include "core/TypeModifier.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "exec/Node.h"
#include "exec/BoolType.h"
#include "exec/StructuralFunctions.h"
#include "types/NilType.h"
#include "types/NumberTypes.h"
#include "types/StringType.h"
#include "types/VoidType.h"

#include <cstring>
#include <string>

namespace Qz::ExpressionActions {

namespace {

// The cast is unchecked: the pointer has to be the Scanner that the parser runs with, and its
// assembler must be set.
NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }
QzLangContext& context(void* scanner) { return *static_cast<QzLangContext*>(assembler(scanner).context()); }

// The largest literal that is an int: 2^31 - 1 and above are int64.
constexpr uint64_t largestIntLiteral = 2147483646;

Node* constantOf(void* scanner, const Type* type)
{
    return assembler(scanner).constant(type);
}

// The member pointer picks the field of Value to fill, and the value is converted to that field's
// type. Type and field must agree, as nothing here checks them: intType goes with _int, int64Type
// with _int64.
template <typename Field, typename V>
Node* constantHolding(void* scanner, const Type* type, Field Value::*field, V value)
{
    auto* node = static_cast<DataNode*>(constantOf(scanner, type));
    node->data.*field = Field(value);
    return node;
}

// The result of a call that failed: a message naming the symbol, which the
// omitted-argument test chooses.
void reportCallFailure(void* scanner, NodeList args, const char* partial, const char* otherwise, const Symbol* symbol)
{
    const std::string name = qualifiedName(symbol);
    // The arguments are examined here, so a caller has to report before it drops the list.
    if (assembler(scanner).containsNoOps(args))
        ParseError(scanner, partial, name.c_str());
    else
        ParseError(scanner, otherwise, name.c_str());
}

// The value of "this" inside a method.
Node* thisValue(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    // The name may be unknown to the context, and then no variable can have it. Callers must
    // expect null, which is the result wherever no "this" is in scope.
    const Name name = context(scanner).lookupName("this");
    const Variable* self = name.isNull() ? nullptr : a.findTypeInScope<Variable>(name);
    return self ? a.dereferenceVariable(self) : nullptr;
}

} // namespace

Node* assignment(void* scanner, const char* op, Node* left, Node* right)
{
    // An operand that failed has no type to report, so the failure is passed on quietly.
    if (!left || !right) return nullptr;
    Node* node = assembler(scanner).assignmentOperator(op, left, right);
    if (!node) OpError(scanner, op, left, right);
    return node;
}

Node* binary(void* scanner, const char* op, Node* left, Node* right)
{
    if (!left || !right) return nullptr;
    Node* node = assembler(scanner).binaryOperator(op, left, right);
    if (!node) OpError(scanner, op, left, right);
    return node;
}

Node* prefix(void* scanner, const char* token, Node* operand)
{
    if (!operand) return nullptr;
    const bool step = std::strcmp(token, "++") == 0 || std::strcmp(token, "--") == 0;
    // Steps get names of their own, as prefix and postfix forms are different operators: "++"
    // becomes "pre++" here and "post++" in postfix(), while "-" stays "-". The error below names
    // the token as it was written.
    const char* op = !step ? token : token[0] == '+' ? "pre++" : "pre--";
    Node* node = assembler(scanner).unaryOperator(op, operand);
    if (!node) OpError(scanner, token, operand, nullptr);
    return node;
}

Node* postfix(void* scanner, const char* token, Node* operand)
{
    if (!operand) return nullptr;
    // Only the first character is tested, so anything but a plus counts as "--".
    Node* node = assembler(scanner).unaryOperator(token[0] == '+' ? "post++" : "post--", operand);
    if (!node) OpError(scanner, token, operand, nullptr);
    return node;
}

Node* index(void* scanner, Node* object, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    Node* node = object ? a.memberOperator("[]", object, args) : nullptr;
    // Dropped even when the object is null, since the list belongs to this action.
    a.removeNodeList(args);
    return node;
}

Node* conditional(void* scanner, Node* test, Node* then, Node* otherwise)
{
    if (!test || !then || !otherwise) return nullptr;
    NodeAssembler& a = assembler(scanner);
    const Type* nil = context(scanner).nilType;
    const Type* thenType = then->type();
    const Type* otherType = otherwise->type();
    Node* first = then;
    Node* second = otherwise;
    // Both branches must end up with one type. The first branch decides it, unless it is nil: nil
    // against a list of int is cast to that list type, while an int against a float has the float
    // cast to int. Two nils need no cast.
    if (thenType == nil)
    {
        if (otherType != nil) first = a.cast(then, otherType);
    }
    else
        second = a.cast(otherwise, thenType);
    if (!first || !second)
    {
        ParseError(scanner, "if-then-else: illegal type conversion (%s and %s)", qualifiedName(thenType).c_str(),
                   qualifiedName(otherType).c_str());
        return nullptr;
    }
    // The test goes in as an ordinary first argument, so the overloads of "?:" are chosen on all
    // three types.
    NodeList list = a.newNodeList(NodeAssembler::NodeVector{test, first, second});
    Node* node = a.callBestFunction("?:", list);
    a.removeNodeList(list);
    if (!node) OpError(scanner, "?:", then, otherwise);
    return node;
}

Node* cons(void* scanner, Node* head, Node* tail)
{
    if (!head || !tail) return nullptr;
    const Type* headType = head->type();
    if (const auto* list = dynamic_cast<const ListType*>(tail->type()))
        if (!isUnresolvedType(headType) && !list->elementType()->match(headType))
        {
            ParseError(scanner, "cannot cons an expression of type \"%s\" onto a list of type \"%s\" using operator ':'",
                       qualifiedName(headType).c_str(), qualifiedName(list).c_str());
            return nullptr;
        }
    // The list types declare "cons" inside themselves.
    NodeAssembler& a = assembler(scanner);
    const Name name = context(scanner).internName("cons");
    NodeAssembler::FunctionVector candidates;
    // Candidates come from two places, the visible scopes and the tail's own type, and compete in
    // one overload choice.
    a.findTypesInScope(name, candidates);
    const Type* tailType = tail->type();
    std::vector<const Symbol*> inList;
    if (tailType) tailType->findSymbols(name, inList);
    // The tail's type may hold other symbols of this name; only functions can be candidates.
    for (const Symbol* s : inList)
        if (const auto* f = dynamic_cast<const Function*>(s)) candidates.push_back(f);
    NodeList args = a.newNodeList(NodeAssembler::NodeVector{head, tail});
    // With no candidate at all, the call is left open if either type is still unresolved.
    // Otherwise the node stays null and the operator error is reported.
    Node* node = nullptr;
    if (!candidates.empty())
        node = a.callBestFunction(candidates, args);
    else if (isUnresolvedType(headType) || isUnresolvedType(tailType))
        node = a.unresolvableCall(name, args, nullptr);
    a.removeNodeList(args);
    if (!node) OpError(scanner, ":", head, tail);
    return node;
}

Node* value(void* scanner, Node* node)
{
    if (!node) return nullptr;
    Node* result = assembler(scanner).dereferenceLValue(node);
    if (!result) ParseError(scanner, "unable to dereference");
    return result;
}

Node* valuePrefix(void* scanner, Node* object)
{
    // Opens the object's type as the prefix scope for the member name that follows.
    // memberSymbol(), memberCall() and memberIdentifier() clear it again; a null object clears it
    // at once.
    assembler(scanner).prefixScope(object ? object->type() : nullptr);
    return object;
}

Node* memberSymbol(void* scanner, Node* object, Symbol* symbol)
{
    NodeAssembler& a = assembler(scanner);
    // Cleared before the null test, so that a failed object does not leave its scope behind.
    a.prefixScope(nullptr);
    if (!object) return nullptr;
    // A method becomes a thunk that is tied to the object. Any other member is referred to by name
    // only and left unresolved.
    if (const auto* method = dynamic_cast<const MemberFunction*>(symbol)) return a.methodThunk(method, object);
    return a.unresolvableMemberReference(symbol->name(), object);
}

Node* memberCall(void* scanner, Node* object, Symbol* symbol, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    Node* node = nullptr;
    if (object)
    {
        a.prefixScope(object->type());
        // The search starts again from the symbol's scope because the symbol found may not be a
        // function itself, though a function of the same name stands beside it.
        const Function* function = firstFunctionIn(symbol->scope(), symbol->name());
        if (!function)
            ParseError(scanner, "Expected an object method for \"%s\".", qualifiedName(symbol).c_str());
        else
        {
            // The object becomes the first argument, by value: x.f(1, 2) is called with x, 1, 2.
            a.insertNodeAtFront(args, a.dereferenceLValue(object));
            node = a.call(function, args, true);
            if (!node) ParseError(scanner, "Function argument mis-match");
        }
    }
    a.prefixScope(nullptr);
    a.removeNodeList(args);
    return node;
}

Node* memberIdentifier(void* scanner, Node* object, Name name)
{
    NodeAssembler& a = assembler(scanner);
    a.prefixScope(nullptr);
    // No symbol is known for the name, so the reference is left unresolved on the object.
    return object ? a.unresolvableMemberReference(name, object) : nullptr;
}

Node* nakedOperator(void* scanner, const char* op)
{
    NodeAssembler& a = assembler(scanner);
    const Name name = context(scanner).lookupName(op);
    // Looked up while a scope prefix may still be in force; the prefix is cleared only afterwards.
    const Function* function = name.isNull() ? nullptr : a.findTypeInScope<Function>(name);
    a.prefixScope(nullptr);
    if (!function)
    {
        ParseError(scanner, "Operator %s not defined in this scope", op);
        return nullptr;
    }
    Node* node = a.functionConstant(function, false);
    if (!node) ParseError(scanner, "Unable to reference function %s", op);
    return node;
}

Node* symbolValue(void* scanner, Symbol* symbol)
{
    NodeAssembler& a = assembler(scanner);
    // A variable in scope wins over the symbol that was passed in, even when that symbol is a
    // function of the same name.
    if (const auto* found = a.findTypeInScope<Variable>(symbol->name()))
    {
        // May give a different variable from the one found, so the reference must use this result.
        // Null ends the rule without a further message here.
        const Variable* variable = FunctionActions::visibleVariable(scanner, found);
        if (!variable) return nullptr;
        Node* node = a.referenceVariable(variable);
        if (!node) ParseError(scanner, "Unable to reference variable %s", qualifiedName(variable).c_str());
        return node;
    }
    // Tested before plain functions, so that a method named alone is tied to "this" and never
    // becomes a bare function constant. Outside a method there is no "this", and that is an error.
    if (const auto* method = dynamic_cast<const MemberFunction*>(symbol))
    {
        Node* self = thisValue(scanner);
        Node* node = self ? a.methodThunk(method, self) : nullptr;
        if (!node) ParseError(scanner, "Unable to create method thunk for %s", qualifiedName(method).c_str());
        return node;
    }
    if (const auto* function = dynamic_cast<const Function*>(symbol))
    {
        Node* node = a.functionConstant(function, false);
        if (!node) ParseError(scanner, "Unable to reference function %s", qualifiedName(function).c_str());
        return node;
    }
    ParseError(scanner, "Expecting a variable.");
    return nullptr;
}

Node* symbolCall(void* scanner, Symbol* symbol, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    const auto* variable = a.findTypeInScope<Variable>(symbol->name());
    // A captured variable is declared in the current function, where the call finds it.
    if (variable && !FunctionActions::visibleVariable(scanner, variable))
    {
        a.removeNodeList(args);
        return nullptr;
    }
    // A method called by its bare name gets "this" in front: f(1) is called with this, 1. When a
    // variable has the name, the arguments stay as written. Without a "this" the call is tried
    // with them as they are.
    if (dynamic_cast<const MemberFunction*>(symbol) && !variable)
        if (Node* self = thisValue(scanner)) a.insertNodeAtFront(args, self);
    Node* node = a.call(symbol, args, true);
    if (!node)
        reportCallFailure(scanner, args, "bad partial evaluation of %s", "trying to call function through %s", symbol);
    a.removeNodeList(args);
    return node;
}

Node* identifierValue(void* scanner, Name name) { return assembler(scanner).unresolvableReference(name); }

Node* identifierCall(void* scanner, Name name, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    // The name has no symbol yet, so the call is recorded by name with its arguments.
    Node* node = a.unresolvableCall(name, args, nullptr);
    if (!node) ParseError(scanner, "internal error creating unresolved call through %s", name.c_str());
    a.removeNodeList(args);
    return node;
}

Node* prefixedSymbolValue(void* scanner, Symbol* symbol)
{
    NodeAssembler& a = assembler(scanner);
    a.prefixScope(nullptr);
    const Symbol* scope = symbol->scope();
    // Walks all symbols of the name in that scope, since the one passed in may be a function that
    // shares its name with a variable. A symbol without a scope starts the walk itself.
    for (const Symbol* s = scope ? scope->findSymbol(symbol->name()) : symbol; s; s = s->nextOverload())
        if (const auto* variable = dynamic_cast<const Variable*>(s))
        {
            // A module's locals live only while its body runs.
            const auto* local = dynamic_cast<const StackVariable*>(variable);
            Node* node = !local || a.findStackVariable(local) ? a.referenceVariable(variable) : nullptr;
            if (!node) ParseError(scanner, "Unable to reference variable %s", qualifiedName(variable).c_str());
            return node;
        }
    // Reached only when no variable has the name, so variables win here as they do in
    // symbolValue().
    if (const Function* function = firstFunctionIn(scope, symbol->name()))
    {
        Node* node = a.functionConstant(function, false);
        if (!node) ParseError(scanner, "Unable to reference function %s", qualifiedName(function).c_str());
        return node;
    }
    ParseError(scanner, "Expecting a variable.");
    return nullptr;
}

Node* prefixedSymbolCall(void* scanner, Symbol* symbol, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    // The symbol's own scope is the prefix just for this call, and is cleared before an error can
    // end the rule.
    a.prefixScope(symbol->scope());
    Node* node = a.call(symbol, args, false);
    a.prefixScope(nullptr);
    if (!node) ParseError(scanner, "Function argument mis-match");
    a.removeNodeList(args);
    return node;
}

Node* typeConstructorValue(void* scanner, Type* tag)
{
    NodeAssembler& a = assembler(scanner);
    a.prefixScope(nullptr);
    auto* variantTag = dynamic_cast<VariantTagType*>(tag);
    if (!variantTag)
    {
        ParseError(scanner, "%s is not a tag (internal error?)", qualifiedName(tag).c_str());
        return nullptr;
    }
    const Type* representation = variantTag->representationType();
    // A tag that stands alone can carry no value, so only one with a void representation is
    // accepted. One that holds an int, say, has to be written as a call and goes through
    // typeConstructorCall().
    if (representation != context(scanner).voidType)
    {
        ParseError(scanner, "type constructor %s uses %s construction semantics", qualifiedName(tag).c_str(),
                   qualifiedName(representation).c_str());
        return nullptr;
    }
    // The tag is called with an empty list, so its value is built by the same route as with
    // arguments.
    NodeList none = a.emptyNodeList();
    Node* node = a.call(tag, none, true);
    a.removeNodeList(none);
    if (!node) ParseError(scanner, "trying to use type constructor %s", qualifiedName(tag).c_str());
    return node;
}

Node* typeConstructorCall(void* scanner, Type* tag, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    a.prefixScope(nullptr);
    Node* node = a.call(tag, args, true);
    if (!node)
        reportCallFailure(scanner, args, "bad partial evaluation of type constuctor %s",
                          "trying to use type constuctor %s", tag);
    a.removeNodeList(args);
    return node;
}

Node* typeCall(void* scanner, Type* type, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    // A type that failed earlier ends the rule quietly, but the arguments still have to be
    // dropped.
    if (!type)
    {
        a.removeNodeList(args);
        return nullptr;
    }
    Node* node = a.call(type, args, true);
    if (!node)
        reportCallFailure(scanner, args, "bad partial evaluation of %s", "trying to call function through %s", type);
    a.removeNodeList(args);
    return node;
}

Node* expressionCall(void* scanner, Node* function, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    Node* node = function ? a.call(function, args, true) : nullptr;
    // Reported only for a callee that exists; a null one has failed before.
    if (function && !node) ParseError(scanner, "cannot call expression");
    a.removeNodeList(args);
    return node;
}

Node* omittedArgument(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    NodeList none = a.emptyNodeList();
    // An omitted argument is an ordinary node that calls noOpFunction. It keeps its place in the
    // list, and argumentSlots() and containsNoOps() look for it later.
    Node* node = a.callBestOverloadedFunction(context(scanner).noOpFunction, none);
    a.removeNodeList(none);
    return node;
}

NodeList argumentSlots(void* scanner, NodeList args)
{
    NodeAssembler& a = assembler(scanner);
    const Function* noOp = context(scanner).noOpFunction;
    // Empty parentheses arrive as one omitted argument: f() has the single slot and becomes a call
    // with no arguments, while two omitted slots stay as they are. The node is deleted before its
    // list is dropped, so callers must go on with the returned list, not the one they passed.
    if (args.size() == 1 && args[0] && args[0]->symbol == noOp)
    {
        args[0]->deleteSelf();
        a.removeNodeList(args);
        return a.emptyNodeList();
    }
    return args;
}

Node* emptyAggregate(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    // The expected type is on top of the type stack, put there by whatever surrounds the braces.
    // Without one there is nothing to construct.
    const Type* type = a.topType();
    if (!type)
    {
        ParseError(scanner, "A type is required for this aggregate initializer");
        return nullptr;
    }
    NodeList none = a.emptyNodeList();
    Node* node = a.call(type, none, true);
    a.removeNodeList(none);
    if (!node) ParseError(scanner, "Aggregate initializer type mismatch");
    return node;
}

bool beginAggregateFields(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    const Type* type = a.topType();
    if (!type)
    {
        ParseError(scanner, "A type is required for this aggregate initializer");
        return false;
    }
    // The first field's type goes on top of the aggregate's own. For an aggregate T the stack
    // holds T, field 0; nextFieldType(1) makes it T, field 1; aggregate() pops back to T. When
    // this returns false nothing was pushed, so aggregate() must not follow.
    a.pushType(type->fieldType(0));
    return true;
}

void nextFieldType(void* scanner, size_t index)
{
    NodeAssembler& a = assembler(scanner);
    // The previous field's type has to go first, as the aggregate's type lies beneath it.
    a.popType();
    const Type* aggregate = a.topType();
    a.pushType(aggregate ? aggregate->fieldType(index) : nullptr);
}

Node* aggregate(void* scanner, NodeList args, bool initializerList)
{
    NodeAssembler& a = assembler(scanner);
    // Removes the last field's type. The aggregate's own type is only read and stays on the stack.
    a.popType();
    const Type* type = a.topType();
    Node* node = nullptr;
    if (type)
    {
        const Symbol* callee = type;
        // An initializer list builds through the type's own constructor, else
        // through the first function of the type's name beside it.
        if (initializerList && !firstFunctionIn(type, type->name()))
            callee = firstFunctionIn(type->scope(), type->name());
        // The callee may be null when no function of the type's name exists; that ends in the same
        // mismatch error as a failed call.
        if (callee) node = a.call(callee, args, true);
    }
    if (!node) ParseError(scanner, "Aggregate initializer type mismatch");
    a.removeNodeList(args);
    return node;
}

Node* integerConstant(void* scanner, int64_t value)
{
    QzLangContext& c = context(scanner);
    // The comparison is unsigned, so a negative value counts as huge: 2147483646 is an int,
    // 2147483647 is an int64, and -1 is an int64 too.
    if (uint64_t(value) <= largestIntLiteral) return constantHolding(scanner, c.intType, &Value::_int, value);
    return constantHolding(scanner, c.int64Type, &Value::_int64, value);
}

Node* floatConstant(void* scanner, float value)
{
    return constantHolding(scanner, context(scanner).floatType, &Value::_float, value);
}

Node* boolConstant(void* scanner, bool value)
{
    return constantHolding(scanner, context(scanner).boolType, &Value::_bool, value);
}

Node* stringConstant(void* scanner, Object* string)
{
    // The node stores the pointer itself, so the string object has to live as long as the node is
    // used.
    return constantHolding(scanner, context(scanner).stringType, &Value::_Pointer, string);
}

Node* charConstant(void* scanner, int64_t code)
{
    // -1 is the mark for a character that could not be read, so it can never be a valid code here.
    // Valid codes are kept in the int field.
    if (code == -1)
    {
        ParseError(scanner, "invalid character constant");
        return nullptr;
    }
    return constantHolding(scanner, context(scanner).charType, &Value::_int, code);
}

Node* symbolicConstant(void* scanner, Symbol* constant)
{
    NodeAssembler& a = assembler(scanner);
    a.prefixScope(nullptr);
    // The cast is unchecked: the rule must pass a symbol already known to be a SymbolicConstant.
    return a.constant(static_cast<const SymbolicConstant*>(constant));
}

Node* nilConstant(void* scanner) { return constantOf(scanner, context(scanner).nilType); }

Symbol* scopePrefix(void* scanner, Symbol* scope)
{
    // Unlike in valuePrefix(), null leaves the current prefix as it was.
    if (scope) assembler(scanner).prefixScope(scope);
    return scope;
}

Type* modifiedType(void* scanner, Symbol* modifier, Type* type)
{
    const auto* transformer = dynamic_cast<const TypeModifier*>(modifier);
    // Null for a missing type, and also for a symbol that is not a type modifier.
    if (!type || !transformer) return nullptr;
    const Type* result = transformer->transform(type, &context(scanner));
    if (!result)
        ParseError(scanner, "%s type modifier does not apply to type %s", modifier->name().c_str(),
                   qualifiedName(type).c_str());
    // The parser's rules carry types as non-const pointers, while transform() returns a const one.
    return const_cast<Type*>(result);
}

Type* typeBetweenBrackets(void* scanner, Type* element, Type* bracketed)
{
    // A type is never a valid dimension, so the result is null in every case. The message needs
    // both names' rules to have succeeded.
    if (element && bracketed)
        ParseError(scanner, "array dimensions must be integer constants, not the type %s", qualifiedName(bracketed).c_str());
    return nullptr;
}

void firstArrayDimension(void* scanner, int64_t dimension)
{
    auto& dimensions = assembler(scanner).arrayDimensions();
    // Drops what an abandoned array type may have left, so that a new type starts with its own
    // first dimension.
    dimensions.clear();
    dimensions.push_back(uint64_t(dimension));
}

void nextArrayDimension(void* scanner, int64_t dimension)
{
    assembler(scanner).arrayDimensions().push_back(uint64_t(dimension));
}

Type* arrayType(void* scanner, Type* element)
{
    auto& dimensions = assembler(scanner).arrayDimensions();
    // Copied and cleared before the null test, so that a failed element type does not leave its
    // dimensions to the next array. Dimensions 3 and then 4 arrive as {3, 4}.
    const std::vector<uint64_t> dims(dimensions.begin(), dimensions.end());
    dimensions.clear();
    if (!element) return nullptr;
    Type* type = context(scanner).arrayType(element, dims);
    if (!type)
    {
        bool dynamic = false;
        // A dimension of 0 stands for a dynamic one. {3, 0} gets the dynamic message; {0} alone
        // gets the general one, as it has a single dimension.
        for (uint64_t d : dims)
            dynamic = dynamic || d == 0;
        if (dims.size() > 1 && dynamic)
            ParseError(scanner, "unable to make %zu dimensional dynamic array of %s", dims.size(),
                       qualifiedName(element).c_str());
        else
            ParseError(scanner, "unable to make %zu dimensional array of %s", dims.size(), qualifiedName(element).c_str());
    }
    return type;
}

Type* listType(void* scanner, Type* element)
{
    if (!element) return nullptr;
    // Tested first so that the message can name the element type, before the context is asked for
    // the list type.
    if (!ListType::canHold(element))
    {
        ParseError(scanner, "unable to make a list of %s", qualifiedName(element).c_str());
        return nullptr;
    }
    return context(scanner).listType(element);
}

Type* parenthesizedTypes(void* scanner, SymbolList types)
{
    NodeAssembler& a = assembler(scanner);
    Type* type = nullptr;
    // One type in parentheses is just that type, or null if the symbol is not a type. Any other
    // count is declared as a tuple.
    if (types.size() == 1)
        type = dynamic_cast<Type*>(types[0]);
    else
        type = a.declareTupleType(types);
    a.removeSymbolList(types);
    return type;
}

Type* functionType(void* scanner, Type* result, SymbolList arguments)
{
    NodeAssembler& a = assembler(scanner);
    Type* type = nullptr;
    bool complete = result != nullptr;
    // One argument that is not a type, or a missing result, makes the whole type null, and then no
    // signature is allocated.
    for (size_t i = 0; i < arguments.size(); ++i)
        complete = complete && dynamic_cast<Type*>(arguments[i]);
    if (complete)
    {
        auto* signature = new Signature();
        // The result type comes first and the arguments follow in order: a function from float and
        // string to int has the signature int, float, string.
        signature->push_back(result);
        for (size_t i = 0; i < arguments.size(); ++i)
            signature->push_back(static_cast<const Type*>(static_cast<Type*>(arguments[i])));
        type = context(scanner).functionType(signature);
    }
    a.removeSymbolList(arguments);
    return type;
}

} // namespace Qz::ExpressionActions
