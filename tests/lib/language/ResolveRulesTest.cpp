// How each kind of placeholder resolves, on hand-built function bodies
// patched as the parser's patch does: calls of functions declared later,
// references, casts, assignments typing a local by its first value, and the
// errors of what stays unresolvable.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "compiler/NodePatch.h"
#include "core/ASTNode.h"
#include "core/UnresolvedSymbol.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Builds small trees around placeholder nodes and checks what the assembler turns them into. A
// placeholder carries the name, position and scopes it needs to be looked up again; its function
// is put on the assembler's list, and patchUnresolved() then resolves what is listed. The tests
// create the missing declaration between these two steps, or leave it out to get the exception and
// the message. Successful cases run the patched function, while failing ones compare the text
// gathered in the shared error stream. The last test skips the list and resolves one node
// directly.
class ResolveRulesTest : public ThreadRunTest
{
  protected:
    // The members are built before this body runs, so the stream exists when the context receives
    // it. A patch that succeeds must leave it empty, which is why tests can compare its whole text
    // later.
    ResolveRulesTest() { context->setError(errors); }

    Name name(const char* text) { return context->internName(text); }
    ASTNode::Position at(unsigned short line, unsigned short column)
    {
        return ASTNode::Position{line, column, context->internName("r.qz")};
    }
    // An int function of the global module whose body is `body`, marked unresolved and listed.
    Function* waiting(const char* functionName, Node* body, size_t slots = 1)
    {
        Function* f = builder.defined(functionName, context->intType, 0, slots);
        f->setBody(body);
        // Marking works on the function whose scope is current, so f has to be pushed before the
        // mark and popped after it.
        assembler.pushScope(f, true);
        assembler.markCurrentFunctionUnresolved();
        assembler.popScope();
        return f;
    }

    std::ostringstream errors;
    NodeAssembler assembler{context, process, nullptr};
    ASTNode::ScopeChain global{context->globalModule()};
};

TEST_F(ResolveRulesTest, ACallOfAFunctionDeclaredLaterBecomesItsCall)
{
    // The call is built while no function "later" exists; the native is declared below, before the
    // patch runs, and takes 5 to 15.
    auto* call = new ASTCall(context->placeholder<UnresolvedCall>(), name("later"), {builder.constant(5)}, at(1, 1),
                             global);
    Function* f = waiting("caller", call);
    const Type* i = context->intType;
    builder.native("later", nodeFunc<int>([](const Node& node, Thread& thread) {
                       return node.arg(0)->evalAs<int>(thread) * 3;
                   }),
                   i, {i});
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    // Null means the body is no longer a placeholder: the patch has put the resolved node in its
    // place.
    EXPECT_EQ(ASTNode::of(f->body()), nullptr);
    EXPECT_EQ(value(builder.call(f)), 15);
}

TEST_F(ResolveRulesTest, ACallOfANameNeverDeclaredIsReportedAndThrown)
{
    waiting("caller", new ASTCall(context->placeholder<UnresolvedCall>(), name("nowhere"), {}, at(3, 4), global));
    EXPECT_THROW(assembler.patchUnresolved(), UnresolvedFunctionException);
    EXPECT_EQ(errors.str(), "r.qz, line 3, char 4: Unresolved function call to \"nowhere\"\n");
}

TEST_F(ResolveRulesTest, AReferenceFindsTheVariableInItsScopes)
{
    // The placeholder sits one level down, as the first argument of the assignment, so the patch
    // has to reach into the body and not only replace its root.
    auto* reference = new ASTReference(context->placeholder<UnresolvedReference>(), name("g"), {}, at(1, 1), global);
    Function* f = waiting("reader", builder.call(builder.assign, {reference, builder.constant(8)}));
    // The variable has address 0, so the process needs one global slot before the function stores
    // 8 there.
    process->globals.resize(1);
    context->globalModule()->addSymbol(new GlobalVariable(context, "g", context->intType, 0, 3, nullptr));
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(value(builder.call(f)), 8);
    EXPECT_EQ(process->globals[0]._int, 8);

    // The first patch wrote nothing, so the stream holds just this second failure when it is
    // compared.
    waiting("other", new ASTReference(context->placeholder<UnresolvedReference>(), name("h"), {}, at(2, 2), global));
    EXPECT_THROW(assembler.patchUnresolved(), UnresolvedReferenceException);
    EXPECT_EQ(errors.str(), "r.qz, line 2, char 2: Unresolved reference to \"h\"\n");
}

TEST_F(ResolveRulesTest, ACastFindsItsTypeOrFails)
{
    auto* toDouble = new ASTCast(context->placeholder<UnresolvedCast>(), name("double"), {builder.constant(2)},
                                 at(1, 1), global);
    // waiting() makes int functions; this one returns double, so the same push, mark and pop are
    // done by hand.
    Function* f = builder.defined("widen", context->doubleType, 0, 0);
    f->setBody(toDouble);
    assembler.pushScope(f, true);
    assembler.markCurrentFunctionUnresolved();
    assembler.popScope();
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(result(builder.call(f))._double, 2.0);

    // The message names the type of the argument, int, and the requested type as it was written,
    // since no such type was found.
    waiting("narrow", new ASTCast(context->placeholder<UnresolvedCast>(), name("nothing_of_that_name"),
                                  {builder.constant(2)}, at(4, 1), global));
    EXPECT_THROW(assembler.patchUnresolved(), BadCastException);
    EXPECT_EQ(errors.str(), "r.qz, line 4, char 1: Cannot cast \"int\" to \"nothing_of_that_name\".\n");
}

TEST_F(ResolveRulesTest, ALocalTypedByItsFirstAssignmentTakesTheValuesType)
{
    Function* f = builder.defined("typed", context->intType, 0, 1);
    assembler.pushScope(f, true);
    assembler.newStackFrame();
    StackVariable* local = assembler.declareStackVariable(context->unresolvedType(), name("v"), 11);
    Node* reference = assembler.referenceVariable(local);
    // While the type of the local is unknown, even a reference to it is a placeholder.
    ASSERT_NE(ASTNode::of(reference), nullptr);
    // This constructor takes the assembler in place of a position and scopes, so it has to run
    // while f is the current scope. The test never marks f itself; the assembler learns of it
    // during these steps.
    auto* assign = new ASTAssign(assembler, context->placeholder<UnresolvedAssignment>(), reference,
                                 builder.constant(41));
    assembler.endStackFrame();
    assembler.popScope();
    // The sequence stores 41 in slot 0, then reads that slot as an int and adds 1, giving 42. The
    // body must be set before the patch, which walks it.
    f->setBody(builder.call(builder.sequence, {assign, builder.call(builder.add, {builder.local(0), builder.constant(1)})}));
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    // The constant is an int, so the variable itself now has that type, not just the nodes that
    // refer to it.
    EXPECT_EQ(local->storageClass(), context->intType);
    EXPECT_EQ(ASTNode::of(f->body()->arg(0)), nullptr);
    EXPECT_EQ(value(builder.call(f)), 42);
}

TEST_F(ResolveRulesTest, AnAssignmentOfAnotherTypeIsConvertedOrReported)
{
    process->globals.resize(1);
    auto* d = new GlobalVariable(context, "d", context->doubleType, 0, 3, nullptr);
    context->globalModule()->addSymbol(d);
    auto* assign = new ASTAssign(context->placeholder<UnresolvedAssignment>(), assembler.referenceVariable(d),
                                 builder.constant(3), at(1, 1), global);
    Function* f = builder.defined("store", context->voidType, 0, 0);
    // The int 3 must be converted before it is stored in the double variable. The sequence ends in
    // noOp because the function returns void.
    f->setBody(builder.call(builder.sequence, {assign, builder.call(context->noOp)}));
    assembler.pushScope(f, true);
    assembler.markCurrentFunctionUnresolved();
    assembler.popScope();
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    // Run for its effect only; the result is read from the global slot below.
    result(builder.call(f));
    EXPECT_EQ(process->globals[0]._double, 3.0);

    auto* text = new ASTAssign(context->placeholder<UnresolvedAssignment>(), assembler.referenceVariable(d),
                               assembler.constant(context->stringType), at(5, 6), global);
    waiting("bad", text);
    EXPECT_THROW(assembler.patchUnresolved(), UnresolvedFunctionException);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // allows more text after the cast message.
    EXPECT_EQ(errors.str().rfind("r.qz, line 5, char 6: cannot cast \"string\" to \"double\" for assignment.\n", 0),
              0u)
        << errors.str();
}

TEST_F(ResolveRulesTest, AMemberOfATypeWithoutItIsReported)
{
    // The member is looked up in the type of the argument, here the int constant, and that type is
    // named in the message.
    auto* member = new ASTMemberReference(context->placeholder<UnresolvedMemberReference>(), name("size"),
                                          {builder.constant(1)}, at(7, 2), global);
    waiting("member", member);
    EXPECT_THROW(assembler.patchUnresolved(), UnresolvedReferenceException);
    EXPECT_EQ(errors.str(), "r.qz, line 7, char 2: Unresolved member reference to \"size\" in type \"int\"\n");
}

TEST_F(ResolveRulesTest, AStackReferenceWaitsForItsTypeThenReferencesTheLocal)
{
    auto* local = new StackVariable(context, "w", context->unresolvedType(), 0, 11);
    auto* reference = new ASTStackReference(context->placeholder<UnresolvedStackReference>(), local, false, at(1, 1),
                                            global);
    NodePatch patch(&assembler, builder.defined("p", context->intType, 0, 1));
    // Returning itself is how the node says that it cannot be resolved yet.
    EXPECT_EQ(reference->resolve(patch), reference);
    local->setStorageClass(context->intType);
    Node* resolved = reference->resolve(patch);
    ASSERT_NE(resolved, reference);
    EXPECT_EQ(resolved->symbol, local);
    // The type set on the variable picks the node function: an int local is referenced through the
    // int representation.
    EXPECT_EQ(resolved->func, IntRep::_rep->referenceStack);
}

} // namespace
