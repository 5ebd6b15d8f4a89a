// Calls, casts, operators and reduction as the node assembler builds them:
// overload choice and its report, argument conversion, defaults, swapped
// commutative arguments, placeholders, and what is computed while compiling.

#include "LanguageFixture.h"

#include "compiler/NodeAssembler.h"
#include "core/ASTNode.h"
#include "core/UnresolvedSymbol.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace QzTest {

namespace {

// Body shared by the natives declared through the fixture. The assemblers that build calls to them
// have no thread, so these tests look at the tree and never run it.
int firstInt(const Node& node, Thread& thread) { return node.arg(0)->evalAs<int>(thread); }
// Throws a standard exception, which is not one of the runtime's own types.
// AnExceptionWhileComputingFailsTheCompilation expects it to be caught and reported exactly like
// throwsOwn.
int throwsForeign(const Node&, Thread&) { throw std::runtime_error("not a runtime error"); }
int throwsOwn(const Node&, Thread&) { throw OutOfRangeException(nullptr); }

class CallCompileTest : public ::testing::Test
{
  protected:
    CallCompileTest()
    {
        // Everything reported goes into a string the tests compare in full. The stream is a
        // member, destroyed only after the destructor body has deleted the context, so the context
        // never outlives it.
        context->setError(errors);
        i = context->intType;
        f = context->floatType;
    }
    ~CallCompileTest() override
    {
        // The process was created on the context, so it goes first.
        delete process;
        delete context;
    }

    // Declares a candidate for overload choice. With the default attributes it is neither pure nor
    // commutative, so a call to it is neither computed early nor tried with its arguments
    // exchanged.
    Function* native(const char* name, const Type* result, std::vector<const Type*> args, unsigned attributes = 0)
    {
        return builder.native(name, nodeFunc<int>(firstInt), result, std::move(args), attributes);
    }
    Node* intConstant(int value) { return builder.constant(value); }
    Node* floatConstant(float value) { return builder.constantOf(f, value); }
    // The null pointer is enough because these tests depend on the node's type, string, and not on
    // its contents.
    Node* stringConstant() { return builder.constantOf(context->stringType, static_cast<void*>(nullptr)); }

    // The comma makes ensureMachine() run before the context is constructed. Members are
    // initialised in declaration order, so context must also stay above builder and process, which
    // take it as an argument.
    TestContext* context = (ensureMachine(), new TestContext());
    TreeBuilder builder{context};
    Process* process = new Process(context);
    std::ostringstream errors;
    const Type* i;
    const Type* f;
};

TEST_F(CallCompileTest, NoMatchListsTheArgumentsAndEveryCandidate)
{
    // Kept so that its own printed form can be compared with the first option in the report. The
    // second candidate is checked only for being listed after it.
    Function* byInt = native("foo", i, {i});
    native("foo", i, {f, f});
    NodeAssembler assembler(context, nullptr, nullptr);
    // With placeholders allowed, as in the next test, the same mismatch would yield a node and no
    // message.
    assembler.setAllowUnresolved(false);
    std::ostringstream first;
    byInt->output(first);
    // The counts 2, 1 and 0 cover the plural, the singular and the empty list, which still ends
    // with the colon and a space.
    const struct
    {
        NodeAssembler::NodeVector args;
        std::string head;
    } cases[] = {
        {{intConstant(1), stringConstant()}, "ERROR: No match found for function \"foo\" with 2 arguments: int, string\n"},
        {{stringConstant()}, "ERROR: No match found for function \"foo\" with 1 argument: string\n"},
        {{}, "ERROR: No match found for function \"foo\" with 0 arguments: \n"},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, since the expected head is compared from position 0 of the text.
        errors.str("");
        NodeList list = assembler.newNodeList(c.args);
        EXPECT_EQ(assembler.callBestFunction("foo", list), nullptr);
        // Each list is handed back once the call has been tried, whether or not it matched. A node
        // built from it stays usable: the next test reads the argument count after the removal.
        assembler.removeNodeList(list);
        const std::string text = errors.str();
        EXPECT_EQ(text.substr(0, c.head.size()), c.head);
        EXPECT_NE(text.find("\n  Option #1: " + first.str() + "\n  Option #2: "), std::string::npos) << text;
    }
    // A failed match is signalled by the null result alone. The flag stays false although text was
    // written three times, so a caller has to check the returned node.
    EXPECT_FALSE(assembler.errorReported());
}

TEST_F(CallCompileTest, ANameNothingFitsBecomesAPlaceholderMarkingItsFunctionOnce)
{
    native("foo", i, {i});
    Function* enclosing = builder.defined("enclosing", i, 0, 0);
    NodeAssembler assembler(context, nullptr, nullptr);
    // Gives the assembler a current function, the one that a placeholder marks as having an
    // unresolved body.
    assembler.pushScope(enclosing, true);
    // Two failing calls in the same body yield two placeholders, but the function is listed once,
    // so the expected size is 1 and not 2.
    for (int k = 0; k < 2; ++k)
    {
        NodeList list = assembler.newNodeList(stringConstant());
        Node* call = assembler.callBestFunction("foo", list);
        assembler.removeNodeList(list);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->symbol, context->placeholder<UnresolvedCall>());
        // The name is kept beside the placeholder node, because the node's symbol is the shared
        // placeholder and no longer says which function was meant.
        EXPECT_EQ(ASTNode::heldName(ASTNode::of(call)), "foo");
        EXPECT_EQ(call->numArgs(), 1u);
    }
    EXPECT_EQ(assembler.unresolvedFunctions().size(), 1u);
    EXPECT_TRUE(enclosing->hasUnresolvedBody());
    NodeList none = assembler.emptyNodeList();
    // A name without any candidate is treated differently from one whose candidates do not fit:
    // the result is null, with neither a placeholder nor a message, and the caller must deal with
    // it.
    EXPECT_EQ(assembler.callBestFunction("never_declared_anywhere", none), nullptr);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(CallCompileTest, ArgumentsAreConvertedSwappedAndDefaulted)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    // int to float through the conversion beside float.
    Function* onFloat = native("on_float", i, {f});
    NodeList one = assembler.newNodeList(intConstant(2));
    Node* converted = assembler.callBestFunction("on_float", one);
    assembler.removeNodeList(one);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->symbol, onFloat);
    EXPECT_EQ(converted->arg(0)->type(), f);
    // This assembler has no thread, so the conversion of 2 stays a call node. Computed early, it
    // would have been a float constant, whose symbol is the type f.
    EXPECT_NE(converted->arg(0)->symbol, f) << "a call of the conversion, not the constant";

    // A commutative function declared (int, object) called as (object, int).
    native("mix", i, {i, context->objectType}, Function::AttrCommutative);
    Node* x = builder.object(context->objectType, nullptr);
    Node* n = intConstant(3);
    NodeList two = assembler.newNodeList(NodeAssembler::NodeVector{x, n});
    Node* swapped = assembler.callBestFunction("mix", two);
    assembler.removeNodeList(two);
    ASSERT_NE(swapped, nullptr);
    // The very nodes passed as (x, n) come back as (n, x), so the exchange moves them without
    // copying or converting.
    EXPECT_EQ(swapped->arg(0), n);
    EXPECT_EQ(swapped->arg(1), x);

    // A parameter left out gets its default.
    ParameterVariable* parameters[] = {new ParameterVariable(context, "a", i, 3),
                                       new ParameterVariable(context, "b", i, 3, Value::holding(int32_t(7)))};
    // Built by hand because the fixture's helper takes bare types and has no place for a default
    // value.
    auto* defaulted = new Function(context, "with_default", i, 2, parameters, nodeFunc<int>(firstInt), 0);
    context->globalModule()->addSymbol(defaulted);
    defaulted->resolve();
    NodeList short_ = assembler.newNodeList(intConstant(1));
    Node* full = assembler.callBestFunction("with_default", short_);
    assembler.removeNodeList(short_);
    ASSERT_NE(full, nullptr);
    // One argument was passed and two are in the call: the default is filled in as a constant node
    // when the call is built, not looked up when it runs.
    ASSERT_EQ(full->numArgs(), 2u);
    EXPECT_EQ(static_cast<DataNode*>(full->arg(1))->data._int, 7);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(CallCompileTest, ACallWhoseArgumentCannotBeConvertedFailsWhole)
{
    Function* onInt = native("on_int", i, {i});
    NodeAssembler assembler(context, nullptr, nullptr);
    NodeList list = assembler.newNodeList(builder.object(context->objectType, nullptr));
    // The function is named directly, so no overload is chosen and the report is about the
    // argument itself, counted from 0. Unlike a failed match, this one also sets errorReported.
    EXPECT_EQ(assembler.callFunction(onInt, list), nullptr);
    EXPECT_EQ(errors.str(),
              ", line 1, char 1: cannot convert argument 0 of function \"on_int\" from \"test_object\" to \"int\"\n");
    EXPECT_TRUE(assembler.errorReported());
}

TEST_F(CallCompileTest, CastsFindConversionsOrNone)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    Node* same = floatConstant(1);
    // A value that already has the wanted type comes back as the same node, without a wrapper.
    EXPECT_EQ(assembler.cast(same, f), same);
    Node* widened = assembler.cast(intConstant(1), f);
    ASSERT_NE(widened, nullptr);
    EXPECT_EQ(widened->type(), f);
    // A missing conversion gives null and leaves the error text empty, so the message is up to the
    // caller. A null node is a different matter and throws.
    EXPECT_EQ(assembler.cast(builder.object(context->objectType, nullptr), i), nullptr);
    EXPECT_THROW(assembler.cast(nullptr, i), NilArgumentException);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(CallCompileTest, PureCallsOnConstantsAreComputedOnlyWithAThread)
{
    NodeAssembler withThread(context, process, nullptr);
    // Both operands are constants and a process is there to run the addition, so the result is a
    // data node holding 5 in place of a call.
    Node* sum = withThread.binaryOperator("+", intConstant(2), intConstant(3));
    ASSERT_NE(sum, nullptr);
    EXPECT_TRUE(NodeAssembler::isConstant(sum));
    EXPECT_EQ(static_cast<DataNode*>(sum)->data._int, 5);

    NodeAssembler withoutThread(context, nullptr, nullptr);
    // The same expression without a thread remains a call with both operands, to be computed when
    // the program runs.
    Node* call = withoutThread.binaryOperator("+", intConstant(2), intConstant(3));
    ASSERT_NE(call, nullptr);
    EXPECT_FALSE(NodeAssembler::isConstant(call));
    EXPECT_EQ(call->numArgs(), 2u);
}

TEST_F(CallCompileTest, AnExceptionWhileComputingFailsTheCompilation)
{
    // Marks the throwers as computable during compilation. With a constant argument and a process,
    // the assembler then runs them at once and meets the exception.
    const unsigned pure = Function::AttrPure | Function::AttrNoSideEffects;
    Function* foreign = builder.native("foreign", nodeFunc<int>(throwsForeign), i, {i}, pure);
    Function* own = builder.native("own", nodeFunc<int>(throwsOwn), i, {i}, pure);
    for (Function* thrower : {foreign, own})
    {
        errors.str("");
        // A new assembler for each thrower, so that errorReported cannot be left over from the
        // first one.
        NodeAssembler assembler(context, process, nullptr);
        NodeList list = assembler.newNodeList(intConstant(1));
        EXPECT_EQ(assembler.callBestOverloadedFunction(thrower, list), nullptr);
        EXPECT_EQ(errors.str(), "ERROR: While reducing \"" + thrower->name().str() +
                                    "\" during parsing:\nERROR:  an exception was thrown.\n");
        EXPECT_TRUE(assembler.errorReported());
    }
}

TEST_F(CallCompileTest, AssignmentsConvertTheValueOrSayWhyNot)
{
    NodeAssembler assembler(context, process, nullptr);
    builder.installStandardFunctions();
    EXPECT_EQ(assembler.assignmentOperator("=", builder.localReference(0), stringConstant()), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: cannot cast \"string\" to \"int\" for assignment.\n");
    errors.str("");
    // Both sides are int, so no conversion is at issue: the left side is a constant and gives no
    // place to store into.
    EXPECT_EQ(assembler.assignmentOperator("=", intConstant(1), intConstant(2)), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: illegal assignment from \"int\" to \"int\" in this context.\n");
    // An unresolved side leaves a placeholder that assigns once resolved.
    Node* placeholder = assembler.assignmentOperator("+=", assembler.unresolvableReference(context->internName("y")),
                                                     intConstant(2));
    ASSERT_NE(placeholder, nullptr);
    // Only the left side is unknown, yet the whole assignment waits, operator included.
    EXPECT_EQ(placeholder->symbol, context->placeholder<UnresolvedAssignment>());
}

TEST_F(CallCompileTest, ReferencesAreReadInPlaceAndUnknownObjectsIndexedLater)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    Node* reference = builder.localReference(0);
    // The node passed in is itself changed: its function becomes the one that reads the stack
    // cell. Whoever still holds the reference now holds a read.
    EXPECT_EQ(assembler.dereferenceLValue(reference), reference);
    EXPECT_EQ(reference->func, IntRep::_rep->dereferenceStack);

    Node* unknown = assembler.unresolvableReference(context->internName("a"));
    NodeList index = assembler.newNodeList(intConstant(0));
    Node* indexed = assembler.memberOperator("[]", unknown, index);
    assembler.removeNodeList(index);
    ASSERT_NE(indexed, nullptr);
    // The kind of access is kept in the attached syntax node, and the unknown object stays as
    // argument 0, so the indexing can be worked out once the object's type is known.
    EXPECT_NE(dynamic_cast<const ASTIndexMember*>(ASTNode::of(indexed)), nullptr);
    EXPECT_EQ(indexed->arg(0), unknown);
}

TEST_F(CallCompileTest, ARetainOfTheWrongShapeIsReportedAndTheValuePassedAsItIs)
{
    auto* counted = new ObjectType(context, "counted");
    context->globalModule()->addSymbol(counted);
    // Takes an int where the object's own type would be needed, which makes the signature wrong.
    counted->addSymbol(new Function(context, "__retain", nodeFunc<int>(firstInt), 0, Function::DeclReturn, "int",
                                    Function::DeclArgs, "int", Function::DeclEnd));
    NodeAssembler assembler(context, nullptr, nullptr);
    Node* object = builder.object(counted, nullptr);
    // The value comes back unwrapped and not null, so building goes on. The failure shows only in
    // the two messages, first about the signature and then about the type.
    EXPECT_EQ(assembler.retain(object), object);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Function \"__retain\" of type counted does not have proper signature\n"
                            ", line 1, char 1: Type \"counted\" requires \"__retain\" function but does not "
                            "implement it\n");
}

} // namespace

} // namespace QzTest
