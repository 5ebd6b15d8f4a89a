// Placeholders of uses not resolved yet: the symbols a context makes, the
// unresolved type, the node classes, the error an unpatched placeholder
// raises on both thread kinds, and the purity of a body holding one.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "compiler/NodePatch.h"
#include "core/ASTNode.h"
#include "core/UnresolvedSymbol.h"
#include "core/UnresolvedType.h"
#include "exec/NodePrinter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Builds unresolved nodes directly from the context's placeholder symbols, so each test fixes the
// exact name, position and scope chain a node carries and can look for them in its error text, its
// printed form or its fields.
class PlaceholderTest : public ThreadRunTest
{
  protected:
    ASTNode::Position at(unsigned short line, unsigned short column, const char* file = "a.qz")
    {
        ASTNode::Position position;
        position.line = line;
        position.column = column;
        position.file = context->internName(file);
        return position;
    }
    Name name(const char* text) { return context->internName(text); }
    // The placeholder run inside an int statement list.
    Node* running(Node* placeholder) { return builder.call(builder.sequence, {placeholder, builder.constant(1)}); }

    // Uses the inherited context, which exists by now because base classes are constructed before
    // members. The global module is the one scope in it; the node class test builds its own chain
    // of two.
    ASTNode::ScopeChain scopes{context->globalModule()};
};

TEST_F(PlaceholderTest, ANewContextHoldsThePlaceholderSymbols)
{
    Symbol* global = context->globalModule();
    // These ten placeholders are registered under names ending in a star, so a plain lookup in the
    // global module finds them.
    for (const char* held : {"call*", "cast*", "constructor*", "ref*", "stack_ref*", "stack_deref*", "member_ref*",
                             "member_call*", "declaration*", "assign*"})
    {
        SCOPED_TRACE(held);
        const Symbol* s = global->findSymbol(context->internName(held));
        ASSERT_NE(dynamic_cast<const UnresolvedSymbol*>(s), nullptr);
        EXPECT_NE(s->state() & Symbol::DataBit, 0);
        // The node passed is null: a placeholder's return type is the unresolved type whatever the
        // node, so it can be asked before one exists.
        EXPECT_EQ(s->nodeReturnType(nullptr), context->unresolvedType());
    }
    // These two exist but cannot be looked up by name. The dereference placeholder is reached
    // through placeholder<>() and the type through unresolvedType(), as the checks below do.
    for (const char* absent : {"deref*", "type*"})
        EXPECT_EQ(global->findSymbol(context->internName(absent)), nullptr) << absent;
    ASSERT_NE(context->placeholder<UnresolvedDereference>(), nullptr);
    EXPECT_EQ(context->placeholder<UnresolvedDereference>()->name().str(), "deref*");
    // The typed accessor and the lookup by name must give the same object, not two symbols with
    // equal names.
    EXPECT_EQ(context->placeholder<UnresolvedCall>(), global->findSymbol(context->internName("call*")));

    const Type* unresolved = context->unresolvedType();
    ASSERT_NE(dynamic_cast<const UnresolvedType*>(unresolved), nullptr);
    EXPECT_EQ(unresolved->name().str(), "type*");
    EXPECT_NE(unresolved->typeFlags() & Type::UnresolvedFlag, 0);
    // The unresolved type holds no values: it has the void representation, makes no object, and
    // prints a fixed text when asked to output an empty Value.
    EXPECT_EQ(unresolved->machineRep(), VoidRep::_rep);
    EXPECT_EQ(unresolved->newObject(), nullptr);
    std::ostringstream out;
    unresolved->outputValue(out, Value(), false);
    EXPECT_EQ(out.str(), "unresolved value?");
}

TEST_F(PlaceholderTest, AnUnpatchedPlaceholderNamesItsUseAndPosition)
{
    const auto* call = context->placeholder<UnresolvedCall>();
    const auto* reference = context->placeholder<UnresolvedReference>();
    // The stack reference case passes this variable instead of a name, so the "x" in its message
    // has to come from the symbol itself.
    auto* local = new StackVariable(context, "x", context->intType, 0, 0);
    context->globalModule()->addSymbol(local);
    const struct
    {
        const char* what;
        Node* placeholder;
        const char* error;
    } cases[] = {
        {"a call", new ASTCall(call, name("f"), {builder.constant(1), builder.constant(2)}, at(3, 7), scopes),
         "attempted call to unresolved function \"f\" at a.qz, line 3, char 7"},
        {"a reference", new ASTReference(reference, name("y"), {}, at(12, 1, "b.qz"), scopes),
         "attempted to reference unresolved symbol \"y\" at b.qz, line 12, char 1"},
        {"a stack reference",
         new ASTStackReference(context->placeholder<UnresolvedStackReference>(), local, true, at(4, 2), scopes),
         "attempted to reference unresolved symbol \"x\" at a.qz, line 4, char 2"},
        {"a list expression", new ASTListConstructor(call, {builder.constant(1)}, at(5, 9), scopes),
         "attempted call to unresolved function \"\" at a.qz, line 5, char 9"},
        {"no file", new ASTReference(reference, name("z"), {}, ASTNode::Position(), scopes),
         "attempted to reference unresolved symbol \"z\" at , line 0, char 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.placeholder->type(), context->unresolvedType());
        // The placeholder is the first statement of the sequence, so it raises before the constant
        // 1 can become the result.
        EXPECT_EQ(error(running(c.placeholder)), c.error);
        // The error leaves the thread's state as it was.
        EXPECT_EQ(value(builder.call(kept, {running(c.placeholder)})), 2 + 1);
    }
}

TEST_F(PlaceholderTest, ThePrefixFormNamesTheKindAndWhatItIsAbout)
{
    auto* local = new StackVariable(context, "x", context->intType, 0, 0);
    context->globalModule()->addSymbol(local);
    const auto* call = context->placeholder<UnresolvedCall>();
    // The text is the symbol's name, then the name the node is about in brackets, then the
    // arguments. A tuple expression has no such name, so the brackets go too and it prints as
    // (call* 1), not (call*[] 1).
    const struct
    {
        const char* what;
        Node* tree;
        const char* text;
    } cases[] = {
        {"a call", new ASTCall(call, name("f"), {builder.constant(1), builder.constant(2)}, at(3, 7), scopes),
         "(call*[f] 1 2)"},
        {"a reference", new ASTReference(context->placeholder<UnresolvedReference>(), name("y"), {}, at(1, 1), scopes),
         "(ref*[y])"},
        {"a stack reference",
         new ASTStackReference(context->placeholder<UnresolvedStackReference>(), local, false, at(1, 1), scopes),
         "(stack_ref*[x])"},
        {"a tuple expression", new ASTTupleConstructor(call, {builder.constant(1)}, at(1, 1), scopes), "(call* 1)"},
        {"inside a call", builder.call(builder.add, {builder.constant(1),
                                                     new ASTCall(call, name("g"), {}, at(1, 1), scopes)}),
         "(+ 1 (call*[g]))"},
    };
    // A new stream and printer for each tree, so one case's text cannot run into the next. The
    // stream is read only after traverse() has walked the tree.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::ostringstream out;
        NodePrinter printer(c.tree, out, NodePrinter::Prefix);
        printer.traverse();
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST_F(PlaceholderTest, NodeClassesKeepWhatTheirResolutionNeeds)
{
    auto* inner = new Namespace(context, "inner");
    context->globalModule()->addSymbol(inner);
    // Innermost scope first; the order must survive in the node, as checked below by scopes()[0]
    // being inner.
    const ASTNode::ScopeChain chain{inner, context->globalModule()};
    Node* left = builder.constant(1);
    Node* right = builder.constant(2);
    // No name is passed here: the assignment node supplies "=" itself.
    auto* assign = new ASTAssign(context->placeholder<UnresolvedAssignment>(), left, right, at(1, 2), chain);
    EXPECT_EQ(assign->name().str(), "=");
    EXPECT_EQ(assign->numArgs(), 2u);
    EXPECT_EQ(assign->arg(0), left);
    EXPECT_EQ(assign->arg(1), right);
    EXPECT_EQ(assign->linenum, 1);
    EXPECT_EQ(assign->charnum, 2);
    ASSERT_EQ(assign->scopes().size(), 2u);
    EXPECT_EQ(assign->scopes()[0], inner);

    // The declaration makes its own variable from the name and the address 5. The variable's type
    // is still open, hence the unresolved storage class and the implicit mark, and it belongs to
    // no scope yet.
    auto* declaration = new ASTStackDeclaration(context->placeholder<UnresolvedDeclaration>(), name("later"), 5,
                                                at(2, 3), chain);
    StackVariable* variable = declaration->variable();
    EXPECT_EQ(variable->name().str(), "later");
    EXPECT_EQ(variable->storageClass(), context->unresolvedType());
    EXPECT_EQ(variable->address(), 5);
    EXPECT_TRUE(variable->implicitType());
    EXPECT_EQ(variable->scope(), nullptr);

    // The declaration is child 1 and stands for the loop variable, yet loopVariable() is null
    // after construction: passing the declaration in does not set it.
    auto* forEach = new ASTForEach(context->placeholder<UnresolvedCall>(), {left, declaration, right}, at(3, 1), chain);
    EXPECT_EQ(forEach->loopVariable(), nullptr);
    // The base hooks change nothing, nor does a for-each's visit of anything but its loop variable.
    NodeAssembler assembler(context, process, nullptr);
    // The patch needs a function to work on; this one has no body, and the for-each is handed to
    // the hooks directly.
    NodePatch patch(&assembler, builder.defined("patched", context->intType, 0, 0));
    EXPECT_EQ(forEach->preResolve(patch), forEach);
    // Getting the same node back means no replacement. Children 0 and 2 are visited and child 1 is
    // left out, so the loop variable must still be null at the end.
    EXPECT_EQ(forEach->childVisit(patch, left, 0), left);
    EXPECT_EQ(forEach->childVisit(patch, right, 2), right);
    EXPECT_EQ(forEach->loopVariable(), nullptr);
}

TEST_F(PlaceholderTest, ABodyHoldingAPlaceholderIsImpure)
{
    // The native function pointer is null because nothing here is run: purity is worked out from
    // the tree when setBody is called. 0x60 marks the function as pure and without side effects.
    Function* pure = builder.native("twice", nodeFunc<int>(nullptr), context->intType, {context->intType}, 0x60);
    Function* resolved = builder.defined("resolved", context->intType, 1, 1);
    // The control case: the same pure call with a constant argument, so the body below differs
    // only in holding a placeholder.
    resolved->setBody(builder.call(pure, {builder.constant(1)}));
    EXPECT_TRUE(resolved->isPure());
    Function* waiting = builder.defined("waiting", context->intType, 1, 1);
    // The placeholder sits in an argument, not at the root, so the whole tree has to be examined.
    // What it will call is unknown, so the body counts as impure and as having side effects.
    waiting->setBody(builder.call(pure, {new ASTCall(context->placeholder<UnresolvedCall>(), name("later"), {},
                                                     at(1, 1), scopes)}));
    EXPECT_FALSE(waiting->isPure());
    EXPECT_TRUE(waiting->hasSideEffects());
}

} // namespace
