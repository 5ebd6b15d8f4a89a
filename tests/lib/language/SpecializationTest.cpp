// Type variables, specialisation of polymorphic functions through overload
// choice, partial evaluation of function bodies, and the copies that cannot
// be made. Bodies are built by hand as the compiler leaves them: a body over
// 'a holds placeholders, since nothing is known of what 'a computes.
#include "ThreadRunTest.h"

#include "compiler/FunctionSpecializer.h"
#include "compiler/NodeAssembler.h"
#include "compiler/TypeVariable.h"
#include "core/ASTNode.h"
#include "core/UnresolvedSymbol.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace QzTest;

namespace {

// Function bodies are put together by hand from placeholder nodes, then copied for concrete types
// or known values, and the copy is run to see what it computes. A test usually calls declare,
// hangs a body on the function with setBody, and reaches the specialiser either through bestCall
// or directly. The placeholders share one position and one scope chain holding the global module,
// which is also where declare puts its functions.
class SpecializationTest : public ThreadRunTest
{
  protected:
    SpecializationTest()
    {
        // The type variable becomes a symbol of the global module because bodies name it by text,
        // as in unresolvedCast("'a", sum), and that name has to be found through the scope chain.
        typeA = new TypeVariable(context, "'a");
        context->globalModule()->addSymbol(typeA);
    }

    // The node holds the variable itself, not its name, so a copy of the body must map it to the
    // copy's own variable. A variable that does not belong to the function being copied has no
    // such counterpart, which CopiesThatCannotBeMadeThrow relies on.
    Node* reference(StackVariable* variable)
    {
        return new ASTStackReference(context->placeholder<UnresolvedStackReference>(), variable, false, at, scopes);
    }
    // A reference stands for the variable's place, so reading its value takes this second node
    // around it.
    Node* dereference(Node* node)
    {
        return new ASTDereference(context->placeholder<UnresolvedDereference>(), {node}, at, scopes);
    }
    // Only the name and the arguments are recorded. Which overload is meant is settled in the
    // copy, once the argument types are known, so one "+" can become an addition for int and a
    // concatenation for string.
    Node* unresolvedCall(const char* name, const std::vector<Node*>& args)
    {
        return new ASTCall(context->placeholder<UnresolvedCall>(), context->internName(name), args, at, scopes);
    }
    Node* unresolvedCast(const char* typeName, Node* value)
    {
        return new ASTCast(context->placeholder<UnresolvedCast>(), context->internName(typeName), {value}, at, scopes);
    }
    // A function of one parameter x of the type, in slot 0, added to the
    // global module and resolved, as the compiler has it when the body comes.
    Function* declare(const char* name, const Type* type, const Type* returnType, ParameterVariable*& x)
    {
        // The parameter goes back to the caller through x because the body, which is built
        // afterwards, must refer to this very object. The function therefore starts with a null
        // body, and the cast gives that null the type Node*.
        x = new ParameterVariable(context, "x", type, 3);
        ParameterVariable* parameters[] = {x};
        auto* function = new Function(context, name, returnType, 1, parameters, static_cast<Node*>(nullptr), 0x80);
        context->globalModule()->addSymbol(function);
        function->resolve();
        return function;
    }
    // dup('a; 'a x) { return x + x; }, as the compiler leaves it.
    Function* dup()
    {
        ParameterVariable* x = nullptr;
        Function* function = declare("dup", typeA, typeA, x);
        // Each operand gets its own reference and dereference nodes, so no node hangs under the
        // sum twice.
        Node* sum = unresolvedCall("+", {dereference(reference(x)), dereference(reference(x))});
        // The flag goes with the __return call in the body. The returned value is cast to 'a by
        // name, so in a copy for int the same cast means int.
        function->setHasReturnStatement(true);
        function->setBody(unresolvedCall("__return", {unresolvedCast("'a", sum)}));
        return function;
    }
    Node* string(const char* text) { return builder.constantOf(context->stringType, context->stringType->allocate(text)); }
    // The call the compiler chooses for the arguments; null when none fits.
    Node* bestCall(const char* name, std::initializer_list<Node*> args)
    {
        // The list is given back once the choice has been made. The call that is returned goes on
        // being used after both the list and this assembler are gone.
        NodeAssembler assembler(context, process, nullptr);
        NodeList list = assembler.newNodeList(NodeAssembler::NodeVector(args));
        Node* call = assembler.callBestFunction(name, list);
        assembler.removeNodeList(list);
        return call;
    }
    // A native function whose value is its int argument plus one: no body to copy.
    Function* nativeSuccessor()
    {
        return builder.native("successor", nodeFunc<int>([](const Node& node, Thread& thread) {
                                  return node.arg(0)->evalAs<int>(thread) + 1;
                              }),
                              context->intType, {context->intType});
    }

    TypeVariable* typeA;
    ASTNode::Position at{1, 1, Name()};
    // Default member initialisers run before the constructor's body, so the chain already exists
    // when 'a is added. It refers to the module, and symbols added to the module later are still
    // found through it.
    ASTNode::ScopeChain scopes{context->globalModule()};
};

TEST_F(SpecializationTest, TypeVariableBindsOnceAndConflictsAfter)
{
    Bindings bindings;
    // A result of 1 means that the type was bound now or agrees with the earlier binding; 2 means
    // that it conflicts. The failed match with float must leave the binding to int as it was.
    EXPECT_EQ(typeA->match(context->intType, bindings), 1);
    EXPECT_EQ(bindings.at(typeA), context->intType);
    EXPECT_EQ(typeA->match(context->intType, bindings), 1);
    EXPECT_EQ(typeA->match(context->floatType, bindings), 2);
    EXPECT_EQ(bindings.at(typeA), context->intType);
    EXPECT_TRUE(typeA->isTypeVariable());
    // No value ever has a type variable as its type, so there is no object to create, and printing
    // gives a message with the variable's name in place of a value.
    EXPECT_EQ(typeA->nodeReturnType(nullptr), context->unresolvedType());
    EXPECT_EQ(typeA->newObject(), nullptr);
    std::ostringstream out;
    typeA->outputValue(out, Value(), false);
    EXPECT_EQ(out.str(), "\"'a\" is a type variable");
}

TEST_F(SpecializationTest, NameComparesWithText)
{
    EXPECT_TRUE(context->internName("dup") == "dup");
    // A prefix is not enough for equality. A default Name differs even from the empty text, and a
    // null pointer compares unequal.
    EXPECT_FALSE(context->internName("dup") == "du");
    EXPECT_FALSE(Name() == "");
    EXPECT_FALSE(context->internName("dup") == static_cast<const char*>(nullptr));
}

TEST_F(SpecializationTest, OverloadChoiceSpecialisesPerArgumentType)
{
    Function* generic = dup();
    ASSERT_TRUE(generic->isPolymorphic());

    Node* ints = bestCall("dup", {builder.constant(21)});
    ASSERT_TRUE(ints);
    const auto* forInt = static_cast<const Function*>(ints->symbol);
    EXPECT_NE(forInt, generic);
    EXPECT_EQ(forInt->name(), generic->name());
    EXPECT_EQ(forInt->argType(0), context->intType);
    EXPECT_EQ(forInt->returnType(), context->intType);
    EXPECT_FALSE(forInt->isPolymorphic());
    // 21 + 21 gives 42, so the placeholder "+" in the copied body became the int addition.
    EXPECT_EQ(value(ints), 42);

    Node* strings = bestCall("dup", {string("ab")});
    ASSERT_TRUE(strings);
    const auto* forString = static_cast<const Function*>(strings->symbol);
    EXPECT_EQ(forString->argType(0), context->stringType);
    // The same body, copied for string, concatenates "ab" with itself.
    EXPECT_EQ(text(strings), "abab");

    // The specialisations stand beside the original, so the next choice finds them.
    size_t overloads = 0;
    for (const Function* f = generic->firstFunctionOverload(); f; f = f->nextFunctionOverload())
        ++overloads;
    // The three are the polymorphic original, the copy for int and the copy for string.
    EXPECT_EQ(overloads, 3u);
    // A second int argument must lead to the same Function object, not to a fresh copy with the
    // same signature. The body then gives 4 + 4 = 8.
    Node* again = bestCall("dup", {builder.constant(4)});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->symbol, forInt);
    EXPECT_EQ(value(again), 8);
}

TEST_F(SpecializationTest, LocalTakingItsTypeFromItsValueIsCopied)
{
    // twice('a; 'a x) { let y = x + x; return y; }
    ParameterVariable* x = nullptr;
    Function* function = declare("twice", typeA, typeA, x);
    // The local's type is left open and its slot is 1, behind x in slot 0, which is why the frame
    // size is set to 2. In a copy, y takes the type of the sum assigned to it: string for "ab",
    // int for 21.
    auto* y = new StackVariable(context, "y", context->unresolvedType(), 1, 11);
    function->addSymbol(y);
    function->setFrameSize(2);
    Node* sum = unresolvedCall("+", {dereference(reference(x)), dereference(reference(x))});
    Node* let = new ASTAssign(context->placeholder<UnresolvedAssignment>(), reference(y), sum, at, scopes);
    Node* result = unresolvedCall("__return", {unresolvedCast("'a", dereference(reference(y)))});
    function->setHasReturnStatement(true);
    function->setBody(builder.call(context->statementList, {let, result}));

    Node* strings = bestCall("twice", {string("ab")});
    ASSERT_TRUE(strings);
    const auto* forString = static_cast<const Function*>(strings->symbol);
    // The copy needs the same two slots as the original, one for the parameter and one for the
    // local.
    EXPECT_EQ(forString->frameSize(), 2);
    EXPECT_EQ(text(strings), "abab");
    Node* ints = bestCall("twice", {builder.constant(21)});
    ASSERT_TRUE(ints);
    EXPECT_EQ(value(ints), 42);
    // The original keeps its local untyped.
    EXPECT_EQ(y->storageClass(), context->unresolvedType());
}

TEST_F(SpecializationTest, MatchKindOfASpecialisationIsExact)
{
    Function* generic = dup();
    // The starting value differs from the expected one, so finding ExactMatch afterwards proves
    // that the call wrote it.
    Context::MatchType kind = Context::CommutativeMatch;
    const Function* chosen =
        context->matchSpecializedFunction(process, nullptr, {generic}, {context->floatType}, kind);
    ASSERT_TRUE(chosen);
    EXPECT_NE(chosen, generic);
    // The candidate takes 'a, but the match is rated by the copy that was made, whose parameter is
    // float just like the argument.
    EXPECT_EQ(kind, Context::ExactMatch);
    EXPECT_EQ(chosen->argType(0), context->floatType);
}

TEST_F(SpecializationTest, PartialEvaluationTurnsBoundValuesIntoConstants)
{
    // add(int x) { x + step }, step captured.
    ParameterVariable* x = nullptr;
    Function* add = declare("add", context->intType, context->intType, x);
    auto* step = new FreeVariable(context, "step", context->intType);
    // Captured variables follow the parameters: x has slot 0 and step slot 1, so the frame holds
    // two.
    step->setAddress(1);
    add->addSymbol(step);
    add->setFrameSize(2);
    NodeAssembler assembler(context, process, nullptr);
    NodeList operands = assembler.newNodeList(assembler.dereferenceLValue(assembler.referenceVariable(x)));
    // The result is not kept, yet "+" needs both operands. The node joins the first one in the
    // assembler's list storage, so operands covers x and step together.
    assembler.newNodeList(assembler.dereferenceLValue(assembler.referenceVariable(step)));
    add->setBody(assembler.callBestFunction("+", operands));
    assembler.removeNodeList(operands);
    ASSERT_EQ(add->numArgs(), 1);
    ASSERT_EQ(add->numFreeVariables(), 1);

    // Values and flags are indexed by slot, parameters first and captured variables after them.
    // Here {false, true} leaves x open and fixes step at 1, so the default value at index 0 has no
    // part in the result.
    FunctionSpecializer::ValueVector values(2);
    values[1] = Value::holding(1);
    Function* increment = FunctionSpecializer(add, process, nullptr).partiallyEvaluate(values, {false, true});
    ASSERT_TRUE(increment);
    // With start position 0, rfind can match at the front alone, so this tests a prefix. The rest
    // of the name is generated, and the two results of this test must not share one.
    EXPECT_EQ(increment->name().str().rfind("__lambda", 0), 0u);
    EXPECT_EQ(increment->numArgs(), 1);
    EXPECT_EQ(increment->numFreeVariables(), 0);
    EXPECT_EQ(increment->parameter(0)->name(), x->name());
    EXPECT_TRUE(increment->isLambda());
    // The open parameter gets 41 and the fixed step adds 1.
    EXPECT_EQ(value(builder.call(increment, {builder.constant(41)})), 42);

    // Everything bound: no parameters left, the body computes from constants.
    values[0] = Value::holding(20);
    values[1] = Value::holding(22);
    Function* constant = FunctionSpecializer(add, process, nullptr).partiallyEvaluate(values, {true, true});
    EXPECT_EQ(constant->numArgs(), 0);
    EXPECT_NE(constant->name(), increment->name());
    EXPECT_EQ(value(builder.call(constant, {})), 42);
}

TEST_F(SpecializationTest, NativeWithCompiledTwinIsCalledDirectly)
{
    const Function* plus = TreeBuilder::overload(context->globalModule(), "+", {context->intType, context->intType});
    ASSERT_TRUE(plus);
    ASSERT_TRUE(plus->compiledFunction());
    FunctionSpecializer::ValueVector values(2);
    values[1] = Value::holding(1);
    Function* increment = FunctionSpecializer(plus, process, nullptr).partiallyEvaluate(values, {false, true});
    ASSERT_EQ(increment->numArgs(), 1);
    // A native function has no body of nodes to copy. The new function's body is instead a call of
    // plus itself, with the open parameter and the constant 1 as arguments.
    EXPECT_EQ(increment->body()->symbol, plus);
    EXPECT_EQ(value(builder.call(increment, {builder.constant(41)})), 42);
}

TEST_F(SpecializationTest, NativeWithoutCompiledTwinCannotBeCopied)
{
    FunctionSpecializer::ValueVector values(1);
    // The one argument is known, but that does not help: there is neither a body to copy nor a
    // compiled twin to call.
    values[0] = Value::holding(6);
    EXPECT_THROW(FunctionSpecializer(nativeSuccessor(), process, nullptr).partiallyEvaluate(values, {true}),
                 InconsistantSignatureException);
}

TEST_F(SpecializationTest, CopiesThatCannotBeMadeThrow)
{
    // The body is a function of x because the parameter does not exist until the loop has declared
    // the function for that case.
    struct Case
    {
        const char* what;
        std::function<Node*(ParameterVariable*)> body;
    };
    const Case cases[] = {
        {"a cast to a type no one declared", [&](ParameterVariable* x) {
             return unresolvedCast("no_such_type", dereference(reference(x)));
         }},
        {"a member call", [&](ParameterVariable* x) {
             return new ASTMemberCall(context->placeholder<UnresolvedMemberCall>(), context->internName("size"),
                                      {dereference(reference(x))}, at, scopes);
         }},
        {"a reference by name", [&](ParameterVariable*) {
             return new ASTReference(context->placeholder<UnresolvedStackReference>(), context->internName("y"), {}, at,
                                     scopes);
         }},
        {"a call no function fits", [&](ParameterVariable* x) {
             return unresolvedCall("no_such_function", {dereference(reference(x))});
         }},
        {"a local of another function", [&](ParameterVariable*) {
             // This variable is never added to the function under test, so the copy has no
             // variable to put in its place.
             return reference(new StackVariable(context, "elsewhere", context->intType, 0, 3));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParameterVariable* x = nullptr;
        // Each round adds another "broken" to the global module. That does no harm here, since the
        // specialiser is given the function directly and no overload is chosen by name.
        Function* function = declare("broken", typeA, context->intType, x);
        function->setBody(c.body(x));
        // The binding is written by hand, as no argument matching takes place that could produce
        // it.
        Bindings bindings{{typeA, context->intType}};
        EXPECT_THROW(FunctionSpecializer(function, process, nullptr).specialize(bindings),
                     InconsistantSignatureException);
    }
}

TEST_F(SpecializationTest, UnboundCapturedVariableThrows)
{
    ParameterVariable* x = nullptr;
    Function* function = declare("captures", context->intType, context->intType, x);
    function->addSymbol(new FreeVariable(context, "step", context->intType));
    // The body does not read step at all. The exception thus comes from the captured variable
    // being left open, not from a use of it.
    function->setBody(builder.constant(1));
    FunctionSpecializer::ValueVector values(2);
    EXPECT_THROW(FunctionSpecializer(function, process, nullptr).partiallyEvaluate(values, {true, false}),
                 InconsistantSignatureException);
}

TEST_F(SpecializationTest, NoBodyAndNoTwinThrows)
{
    ParameterVariable* x = nullptr;
    // The function keeps the null body that declare gave it, so binding 'a is not enough to make a
    // copy.
    Function* function = declare("declaredOnly", typeA, typeA, x);
    Bindings bindings{{typeA, context->intType}};
    EXPECT_THROW(FunctionSpecializer(function, process, nullptr).specialize(bindings), InconsistantSignatureException);
}

TEST_F(SpecializationTest, BodyOfAnotherTypeThanTheResultIsABadCast)
{
    ParameterVariable* x = nullptr;
    Function* function = declare("wrongResult", context->intType, context->intType, x);
    // The body yields an object where the result type is int. The signature itself is in order, so
    // the failure is a BadCastException and not the exception of the other tests.
    function->setBody(builder.object(context->objectType, nullptr));
    FunctionSpecializer::ValueVector values(1);
    EXPECT_THROW(FunctionSpecializer(function, process, nullptr).partiallyEvaluate(values, {true}), BadCastException);
}

TEST_F(SpecializationTest, ReturnStatementKeepsTheBodyUnconverted)
{
    // first('a; 'a x, int n) { return x; }
    ParameterVariable* x = nullptr;
    Function* function = declare("first", typeA, typeA, x);
    function->setHasReturnStatement(true);
    function->setBody(unresolvedCall("__return", {unresolvedCast("'a", dereference(reference(x)))}));
    Bindings bindings{{typeA, context->stringType}};
    Function* forString = FunctionSpecializer(function, process, nullptr).specialize(bindings);
    ASSERT_TRUE(forString);
    EXPECT_TRUE(forString->hasReturnStatement());
    // The outermost node is still the return call, so no conversion to the result type was put
    // around it. The cast to 'a inside the return has already given the value its type.
    EXPECT_EQ(forString->body()->symbol, context->returnValue);
    EXPECT_EQ(text(builder.call(forString, {string("kept")})), "kept");
}

} // namespace
