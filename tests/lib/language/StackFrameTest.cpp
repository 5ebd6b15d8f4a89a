// The node assembler's variables and frames, built from C++ as the parser
// will: slot numbering with parameters and free variables first, nested
// frames, the frame node and initialisation function around statements,
// anonymous scopes, globals, member declarators and the nodes that reach
// variables.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "core/UnresolvedSymbol.h"
#include "modules/Module.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Variables are declared through the assembler's own methods and their slots, scopes and nodes are
// then inspected. Error text goes to a string stream, so a test can compare the message. A stack
// variable may be declared without opening a frame first, and several tests do so.
class StackFrameTest : public ThreadRunTest
{
  protected:
    StackFrameTest() { context->setError(errors); }

    Name name(const char* text) { return context->internName(text); }
    ParameterVariable* parameter(const char* text) { return new ParameterVariable(context, text, context->intType, 3); }

    std::ostringstream errors;
    NodeAssembler assembler{context, process, nullptr};
};

TEST_F(StackFrameTest, ParametersAndFreeVariablesTakeTheFirstSlots)
{
    assembler.newStackFrame();
    ParameterVariable* a = parameter("a");
    ParameterVariable* b = parameter("b");
    SymbolList parameters = assembler.newSymbolList(a);
    parameters.vector->push_back(b);
    assembler.declareParameters(parameters);
    assembler.removeSymbolList(parameters);
    StackVariable* x = assembler.declareStackVariable(context->intType, name("x"), 3);
    FreeVariable* f = assembler.declareFreeVariable(context->intType, name("f"));
    StackVariable* y = assembler.declareStackVariable(context->intType, name("y"), 3);
    EXPECT_EQ(assembler.findStackVariable(x), x);
    // Five slots: a and b take 0 and 1, f takes 2, x and y take 3 and 4. Although f is declared
    // after x, it comes before it, so a local's slot is not final while free variables can still
    // be added. The addresses are therefore read after the frame has ended.
    EXPECT_EQ(assembler.endStackFrame(), 5);
    EXPECT_EQ(a->address(), 0);
    EXPECT_EQ(b->address(), 1);
    EXPECT_EQ(f->address(), 2);
    EXPECT_EQ(x->address(), 3);
    EXPECT_EQ(y->address(), 4);
    // The locals went into the current scope; parameters and free variables did not.
    EXPECT_EQ(context->globalModule()->findSymbol(name("x")), x);
    EXPECT_EQ(context->globalModule()->findSymbol(name("a")), nullptr);
    EXPECT_EQ(context->globalModule()->findSymbol(name("f")), nullptr);
    // Ending the frame makes the assembler forget x as a stack variable, while the module still
    // knows it as a symbol.
    EXPECT_EQ(assembler.findStackVariable(x), nullptr);
}

TEST_F(StackFrameTest, AnInnerFrameLeavesTheEnclosingOneAsItWas)
{
    StackVariable* outer = assembler.declareStackVariable(context->intType, name("outer"), 3);
    assembler.newStackFrame();
    // The search covers the innermost frame alone, so outer is hidden until the inner frame ends.
    EXPECT_EQ(assembler.findStackVariable(outer), nullptr);
    StackVariable* inner = assembler.declareStackVariable(context->intType, name("inner"), 3);
    EXPECT_EQ(assembler.endStackFrame(), 1);
    EXPECT_EQ(inner->address(), 0);
    EXPECT_EQ(assembler.findStackVariable(outer), outer);
    StackVariable* next = assembler.declareStackVariable(context->intType, name("next"), 3);
    // The inner frame numbered its variable from 0 and used up no slot here, so next follows outer
    // directly and the size is 2.
    EXPECT_EQ(assembler.endStackFrame(), 2);
    EXPECT_EQ(outer->address(), 0);
    EXPECT_EQ(next->address(), 1);
}

TEST_F(StackFrameTest, StatementsAtTheRootMakeAFrameNodeAndInAModuleAnInitialisation)
{
    // Without statements there is nothing to run, and no node is made.
    EXPECT_EQ(assembler.endStackFrame(assembler.emptyNodeList()), nullptr);

    StackVariable* x = assembler.declareStackVariable(context->intType, name("x"), 3);
    // The statements address the frame by slot number: slot 0 is set to 20, then 22 is added to
    // it, which gives the 42 expected below.
    NodeList statements = assembler.newNodeList(builder.setLocal(0, builder.constant(20)));
    statements.vector->push_back(builder.call(builder.add, {builder.local(0), builder.constant(22)}));
    Node* frame = assembler.endStackFrame(statements);
    assembler.removeNodeList(statements);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->symbol, context->frame);
    EXPECT_EQ(frame->numArgs(), 2u);
    // The frame node carries its number of slots as data, here 1 for x.
    EXPECT_EQ(static_cast<DataNode*>(frame)->data._int, 1);
    EXPECT_EQ(x->address(), 0);
    EXPECT_EQ(value(frame), 42);

    // Inside a module the same steps give a call of a new function without arguments. The frame
    // node becomes the body of that function, and the function belongs to the module.
    assembler.pushModuleScope(name("geometry"));
    Symbol* module = assembler.scope();
    assembler.newStackFrame();
    assembler.declareStackVariable(context->intType, name("y"), 3);
    statements = assembler.newNodeList(builder.setLocal(0, builder.constant(7)));
    Node* call = assembler.endStackFrame(statements);
    assembler.removeNodeList(statements);
    ASSERT_NE(call, nullptr);
    const auto* init = dynamic_cast<const Function*>(call->symbol);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->name().str().rfind("__init", 0), 0u) << init->name().str();
    EXPECT_EQ(init->scope(), module);
    EXPECT_EQ(init->frameSize(), 1);
    EXPECT_EQ(init->body()->symbol, context->frame);
    EXPECT_EQ(call->numArgs(), 0u);
    // The constant at the end gives the sequence an int result for value to read, so the
    // initialisation can be run.
    value(builder.call(builder.sequence, {call, builder.constant(0)}));
}

TEST_F(StackFrameTest, AnonymousScopesAreNewNamespacesOfTheCurrentScope)
{
    assembler.pushAnonymousScope("__");
    Symbol* first = assembler.scope();
    ASSERT_NE(dynamic_cast<Namespace*>(first), nullptr);
    EXPECT_EQ(first->name().str().rfind("__", 0), 0u);
    EXPECT_EQ(first->scope(), context->globalModule());
    StackVariable* local = assembler.declareStackVariable(context->intType, name("local"), 3);
    EXPECT_EQ(local->scope(), first);
    assembler.pushAnonymousScope("__");
    EXPECT_EQ(assembler.scope()->scope(), first);
    // The prefix is the same, but a nested anonymous scope must get a name of its own.
    EXPECT_NE(assembler.scope()->name(), first->name());
    assembler.popScope();
    assembler.popScope();
    EXPECT_EQ(assembler.scope(), context->globalModule());
    EXPECT_EQ(assembler.nonAnonymousScope(), context->globalModule());
}

TEST_F(StackFrameTest, GlobalsTakeTheNextCellOfTheProcess)
{
    // Other globals may exist already, so addresses are checked relative to the present count.
    // Each global takes one cell, whether it is int or double.
    const size_t before = process->globals.size();
    GlobalVariable* g = assembler.declareGlobalVariable(context->intType, name("g"));
    GlobalVariable* h = assembler.declareGlobalVariable(context->doubleType, name("h"));
    EXPECT_EQ(g->address(), int32_t(before));
    EXPECT_EQ(h->address(), int32_t(before + 1));
    EXPECT_EQ(process->globals.size(), before + 2);
    EXPECT_EQ(context->globalModule()->findSymbol(name("g")), g);
    Node* reference = assembler.referenceVariable(g);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->symbol, g);
    // The function that fetches the reference comes from the representation of the variable's
    // type, here the one for int.
    EXPECT_EQ(reference->func, IntRep::_rep->referenceGlobal);
    EXPECT_EQ(reference->type(), context->intType->referenceType());
}

TEST_F(StackFrameTest, ReferencesToLocalsOfUnknownTypeWaitInsideFunctionsOnly)
{
    StackVariable* typed = assembler.declareStackVariable(context->intType, name("typed"), 3);
    Node* reference = assembler.referenceVariable(typed);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->func, IntRep::_rep->referenceStack);

    // At module level a variable whose type is still open cannot be referred to: the result is
    // null and an error is reported.
    StackVariable* later = assembler.declareStackVariable(context->unresolvedType(), name("later"), 11);
    EXPECT_EQ(assembler.referenceVariable(later), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Unresolved reference to \"later\"\n");

    Function* f = builder.defined("f", context->intType, 0, 1);
    // Within a function the same reference gives a placeholder and marks the function's body as
    // unresolved. The anonymous scope on top shows that the enclosing function is found through
    // nested scopes.
    assembler.pushScope(f, true);
    assembler.pushAnonymousScope("__");
    Node* waiting = assembler.referenceVariable(later);
    const auto* placeholder = dynamic_cast<const ASTStackReference*>(ASTNode::of(waiting));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->variable(), later);
    EXPECT_FALSE(placeholder->valueWanted());
    // The placeholder keeps the scope state of the place where it was made, so that names can be
    // looked up from there later.
    EXPECT_EQ(placeholder->scopeState(), assembler.scopeState());
    EXPECT_TRUE(f->hasUnresolvedBody());
    EXPECT_EQ(assembler.currentFunction(), f);
}

TEST_F(StackFrameTest, ReplacingANodeKeepsItsArguments)
{
    Node* node = builder.call(builder.add, {builder.constant(1), builder.constant(2)});
    // The node is changed in place and the same pointer comes back, so whoever holds it sees the
    // new symbol. The two arguments stay attached.
    EXPECT_EQ(assembler.replaceNode(node, builder.greater, builder.greater->func(node)), node);
    EXPECT_EQ(node->symbol, builder.greater);
    EXPECT_EQ(node->numArgs(), 2u);
}

} // namespace
