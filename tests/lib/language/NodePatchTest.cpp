// Placeholder resolution on hand-built function bodies: the patch walk and
// how it puts results in place, its reports, the unresolved-function list,
// the resolution of declarations and for-each loop variables, and the
// simplifier's collapsing of trivial blocks.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "compiler/NodePatch.h"
#include "compiler/NodeSimplifier.h"
#include "core/ASTNode.h"
#include "core/UnresolvedSymbol.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

using namespace QzTest;

namespace {

// A placeholder that resolves to a node the test chooses (null: unresolvable),
// or to a call of `combine` over its patched arguments, and notes the scope
// it resolved in and the hooks that ran (in a text the test owns: nodes are
// never destroyed).
class Stand : public ASTNode
{
  public:
    Stand(const Symbol* placeholder, Node* result, std::vector<Node*> args, const ScopeChain& scopes,
          std::string& hooks)
        : ASTNode(placeholder, args, Position{4, 9, Name()}, scopes), result(result), hooks(hooks)
    {
    }
    // The three hooks log a word first and then hand over to the base class, so the log gives the
    // order in which the patch entered them without changing what the patch does.
    Node* preResolve(NodePatch& patch) override
    {
        hooks += "pre ";
        return ASTNode::preResolve(patch);
    }
    // The index goes into the log, so a stand with two arguments leaves "child0 child1" and the
    // test can see that the arguments were visited in order.
    Node* childVisit(NodePatch& patch, Node* child, size_t index) override
    {
        hooks += "child" + std::to_string(index) + " ";
        return ASTNode::childVisit(patch, child, index);
    }
    // Runs after the arguments have been visited, so arg(i) already holds the patched nodes here.
    // Without `combine` the node chosen at construction is returned as it is, and null makes the
    // patch report the placeholder as unresolvable.
    Node* resolve(NodePatch& patch) override
    {
        hooks += "resolve";
        // The scope has to be read during the call: it is the one the patch set up for this
        // placeholder, and it need not be current once the patch has moved on.
        scopeSeen = patch.assembler()->scope();
        if (markAgain) patch.assembler()->markCurrentFunctionUnresolved();
        if (combine)
        {
            // Overwrites `result`, so a stand with `combine` may be built with a null result. The
            // new node shares the argument nodes and does not copy them.
            result = new Node(int(numArgs()), combine->func(nullptr), combine);
            for (size_t i = 0; i < numArgs(); ++i) result->setArg(arg(i), i);
        }
        return result;
    }

    Node* result;
    const Function* combine = nullptr;
    // A reference, so the text must outlive the node; the fixture's `logs` supplies it.
    std::string& hooks;
    Symbol* scopeSeen = nullptr;
    // Makes resolve() mark the current function unresolved again while that function is being
    // patched.
    bool markAgain = false;
};

// Sends the context's error output to a string, so tests compare whole reports, and offers helpers
// that build placeholders and the functions waiting on them.
class NodePatchTest : public ThreadRunTest
{
  protected:
    NodePatchTest() { context->setError(errors); }

    // Scopes are listed innermost first. With none given, the placeholder resolves in the global
    // module.
    Stand* stand(Node* result, std::vector<Node*> args = {}, ASTNode::ScopeChain scopes = {})
    {
        if (scopes.empty()) scopes.push_back(context->globalModule());
        // One log for each stand. The deque matters: adding at its end leaves references to
        // earlier elements valid, whereas a growing vector would move the strings that older
        // stands still refer to.
        logs.emplace_back();
        return new Stand(context->placeholder<UnresolvedCall>(), result, args, scopes, logs.back());
    }
    // A function of the global module returning int whose body is `body`, marked unresolved and listed.
    Function* waiting(Node* body)
    {
        // Names count up from "f1" in each test, so the second function made here is the "f2" that
        // an error text mentions.
        Function* f = builder.defined(("f" + std::to_string(++functions)).c_str(), context->intType, 0, 1);
        f->setBody(body);
        // Marking acts on the assembler's current function, so `f` has to be the scope while it is
        // marked, and is popped again so that the patch starts from the outer scope.
        assembler.pushScope(f, true);
        assembler.markCurrentFunctionUnresolved();
        assembler.popScope();
        return f;
    }
    // Searches the node and then its arguments, depth first, stopping at the first placeholder. It
    // keeps no record of visited nodes, so the body must not contain a cycle.
    bool holdsPlaceholder(const Node* node)
    {
        if (ASTNode::of(node)) return true;
        for (size_t i = 0; i < node->numArgs(); ++i)
            if (holdsPlaceholder(node->arg(i))) return true;
        return false;
    }

    std::ostringstream errors;
    NodeAssembler assembler{context, process, nullptr};
    int functions = 0;
    std::deque<std::string> logs;
};

// A placeholder nested in another one: the inner becomes 40, then the outer becomes the call 40 +
// 2 over the patched arguments, and running the function gives 42.
TEST_F(NodePatchTest, ResolvedPlaceholdersTakeTheirPlacesInTheBody)
{
    auto* space = new Namespace(context, "space");
    context->globalModule()->addSymbol(space);
    // The inner stand lists `space` before the global module, while the outer uses the default, so
    // the two must see different scopes although one is nested in the other.
    Stand* inner = stand(builder.constant(40), {}, {space, context->globalModule()});
    Stand* outer = stand(nullptr, {inner, builder.constant(2)});
    outer->combine = builder.add;
    // The sequence keeps the placeholder an argument of the body rather than the body itself;
    // replacing the root is the subject of the next test.
    Function* f = waiting(builder.call(builder.sequence, {outer}));
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    EXPECT_FALSE(f->hasUnresolvedBody());
    EXPECT_FALSE(holdsPlaceholder(f->body()));
    EXPECT_EQ(inner->hooks, "pre resolve");
    EXPECT_EQ(outer->hooks, "pre child0 child1 resolve");
    EXPECT_EQ(inner->scopeSeen, space);
    EXPECT_EQ(outer->scopeSeen, context->globalModule());
    EXPECT_EQ(value(builder.call(f)), 42);
    // Patching again finds the list empty.
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
}

// Here there is no parent node whose argument could be replaced, so the patch has to set the
// function's body, and the result must fit the declared return type.
TEST_F(NodePatchTest, AWholeBodyPlaceholderBecomesTheBodyInTheReturnType)
{
    Function* f = waiting(stand(builder.constant(7)));
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(ASTNode::of(f->body()), nullptr);
    EXPECT_EQ(value(builder.call(f)), 7);

    Function* g = waiting(stand(builder.boolean(true)));
    EXPECT_THROW(assembler.patchUnresolved(), BadCastException);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Cannot cast from type \"bool\" to type \"int\"\n");
    EXPECT_NE(ASTNode::of(g->body()), nullptr);
}

// Functions are patched in the order they were listed: the first is finished, the second throws,
// and the third is left waiting although its own placeholder could be resolved.
TEST_F(NodePatchTest, AnUnresolvablePlaceholderIsReportedAtItsPositionAndEndsThePatch)
{
    Function* first = waiting(stand(builder.constant(1)));
    waiting(builder.call(builder.sequence, {stand(nullptr)}));
    Function* third = waiting(stand(builder.constant(3)));
    EXPECT_THROW(assembler.patchUnresolved(), UnresolvedFunctionException);
    EXPECT_EQ(errors.str(), ", line 4, char 9: Unresolvable expression in function \"f2\"\n");
    EXPECT_FALSE(first->hasUnresolvedBody());
    EXPECT_TRUE(third->hasUnresolvedBody());
    EXPECT_TRUE(assembler.errorReported());
    // The switch stays off after a failed patch.
    EXPECT_FALSE(assembler.allowUnresolved());
}

// The function is marked again from inside its own patch. That is reported as text, but unlike an
// unresolvable placeholder it does not throw, so the patch runs to its end and unresolved symbols
// are allowed again.
TEST_F(NodePatchTest, AFunctionMarkedAgainWhilePatchedIsReported)
{
    Function* f = builder.defined("again", context->intType, 0, 1);
    // Built by hand instead of through waiting(), because the placeholder's scopes must start with
    // `f`: that makes `f` the current function when resolve() marks it.
    Stand* placeholder = stand(nullptr, {}, {f, context->globalModule()});
    // Resolving to itself leaves a placeholder in the body; the link can be made only once the
    // node exists.
    placeholder->result = placeholder;
    placeholder->markAgain = true;
    f->setBody(placeholder);
    assembler.pushScope(f, true);
    assembler.markCurrentFunctionUnresolved();
    // Marked once, listed once.
    assembler.markCurrentFunctionUnresolved();
    assembler.popScope();
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), ", line 1, char 1: While back patching unresolved symbols in function \"again\" some "
                            "symbols not resolvable\n");
    EXPECT_TRUE(f->hasUnresolvedBody());
    EXPECT_TRUE(assembler.allowUnresolved());
}

// The placeholder is built while `block` has no "v" yet, and the variable is added afterwards, so
// the name must be looked up when the patch runs.
TEST_F(NodePatchTest, ALaterDeclaredLocalResolvesToItsVariable)
{
    auto* block = new Namespace(context, "block");
    context->globalModule()->addSymbol(block);
    auto* declaration = new ASTStackDeclaration(context->placeholder<UnresolvedDeclaration>(), context->internName("v"),
                                                0, ASTNode::Position{2, 3, Name()},
                                                {block, context->globalModule()});
    auto* v = new StackVariable(context, "v", context->intType, 0, 3);
    block->addSymbol(v);
    // Assigns 5 through the declaration and then reads local 0, so the result is 5 only if the
    // declaration resolved to that same stack slot.
    Function* f = waiting(builder.call(builder.sequence, {builder.call(builder.assign, {declaration, builder.constant(5)}),
                                                          builder.local(0)}));
    assembler.patchUnresolved();
    EXPECT_EQ(errors.str(), "");
    // The body is the sequence, its first argument the assignment, and that one's first argument
    // the patched declaration. It must be a reference to the stack slot, since the assignment
    // writes through it.
    const Node* reference = f->body()->arg(0)->arg(0);
    EXPECT_EQ(reference->symbol, v);
    EXPECT_EQ(reference->func, IntRep::_rep->referenceStack);
    EXPECT_EQ(value(builder.call(f)), 5);
}

// Calls childVisit() directly, without a patch walk, to look at the one step where the loop gives
// its variable a type.
TEST_F(NodePatchTest, AnUntypedForEachVariableTakesTheElementType)
{
    auto* block = new Namespace(context, "loop");
    context->globalModule()->addSymbol(block);
    const ASTNode::ScopeChain chain{block, context->globalModule()};
    const Type* ints = context->arrayType(context->intType, 1, 0);
    auto* declaration = new ASTStackDeclaration(context->placeholder<UnresolvedDeclaration>(), context->internName("e"),
                                                6, ASTNode::Position{1, 1, Name()}, chain);
    // Argument 0 is the collection and argument 1 the variable's declaration. The declaration
    // names no type, so int has to come from the element type of the int array.
    auto* loop = new ASTForEach(context->placeholder<UnresolvedCall>(),
                                {assembler.constant(ints), declaration, builder.constant(0)},
                                ASTNode::Position{1, 1, Name()}, chain);
    NodePatch patch(&assembler, builder.defined("walk", context->voidType, 0, 0));
    // The returned node replaces the declaration and is also kept as the loop's variable. Its
    // symbol is a new stack variable at address 6, the offset given to the declaration, in the
    // innermost scope of the chain.
    Node* variable = loop->childVisit(patch, declaration, 1);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(loop->loopVariable(), variable);
    const auto* e = dynamic_cast<const StackVariable*>(variable->symbol);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->storageClass(), context->intType);
    EXPECT_EQ(e->address(), 6);
    EXPECT_EQ(e->scope(), block);
    // Index 2 needs no typing and comes back unchanged.
    EXPECT_EQ(loop->childVisit(patch, loop->arg(2), 2), loop->arg(2));

    auto* overInt = new ASTForEach(context->placeholder<UnresolvedCall>(),
                                   {builder.constant(5), declaration, builder.constant(0)},
                                   ASTNode::Position{3, 8, Name()}, chain);
    EXPECT_THROW(overInt->childVisit(patch, declaration, 1), UnresolvedFunctionException);
    EXPECT_EQ(errors.str(),
              ", line 3, char 8: The for_each statement requires a collection; Type int is not a collection\n");
}

// This constructor takes no position or scopes; it reads them from the assembler, so the
// assembler's state has to be set before the node is made.
TEST_F(NodePatchTest, AnAssignmentPlaceholderRecordsTheAssemblersPositionAndScopes)
{
    assembler.setSourceName("s.qz");
    assembler.setLine(6);
    assembler.setChar(11);
    // Adds a second level, so the recorded chain has two entries, the anonymous scope first and
    // the global module last.
    assembler.pushAnonymousScope("__");
    auto* assign = new ASTAssign(assembler, context->placeholder<UnresolvedAssignment>(), builder.constant(1),
                                 builder.constant(2));
    EXPECT_EQ(assign->name().str(), "=");
    EXPECT_EQ(assign->linenum, 6);
    EXPECT_EQ(assign->charnum, 11);
    EXPECT_EQ(assign->sourceFileName.str(), "s.qz");
    EXPECT_EQ(assign->scopeState(), assembler.scopeState());
    ASSERT_EQ(assign->scopes().size(), 2u);
    EXPECT_EQ(assign->scopes()[0], assembler.scope());
    EXPECT_EQ(assign->scopes()[1], context->globalModule());
}

// Simplifying may return a different node, as for a lone sequence, or change the given node in
// place, so callers have to use the returned pointer.
TEST_F(NodePatchTest, TheSimplifierCollapsesTrivialBlocks)
{
    NodeSimplifier simplify(&assembler);
    Node* lone = builder.constant(3);
    EXPECT_EQ(simplify(builder.call(builder.sequence, {lone})), lone);

    Node* inner = builder.call(builder.add, {builder.constant(1), builder.constant(2)});
    // The trivial block sits below the root here: the root stays the same node while its first
    // argument becomes `inner`, and (1 + 2) + 4 still gives 7.
    Node* tree = builder.call(builder.add, {builder.call(builder.sequence, {inner}), builder.constant(4)});
    EXPECT_EQ(simplify(tree), tree);
    EXPECT_EQ(tree->arg(0), inner);
    EXPECT_EQ(value(tree), 7);

    // With no variables to hold, the frame becomes a plain statement list by a change of its
    // symbol. Its value remains that of the last statement, 6.
    Node* frame = builder.call(context->frame, {builder.constant(5), builder.constant(6)});
    EXPECT_EQ(simplify(frame), frame);
    EXPECT_EQ(frame->symbol, context->statementList);
    EXPECT_EQ(frame->numArgs(), 2u);
    EXPECT_EQ(value(frame), 6);

    // A frame that holds variables stays; one of a single statement stays a one-statement list.
    Node* kept = builder.call(context->frame, {builder.constant(8)});
    // A non-zero number in the frame's data is what marks it as holding variables; the frames
    // above and below leave it at its default.
    static_cast<DataNode*>(kept)->data._int = 1;
    EXPECT_EQ(simplify(kept), kept);
    EXPECT_EQ(kept->symbol, context->frame);
    Node* single = builder.call(context->frame, {builder.constant(9)});
    EXPECT_EQ(simplify(single), single);
    EXPECT_EQ(single->symbol, context->statementList);
    EXPECT_EQ(single->numArgs(), 1u);
}

} // namespace
