// Declarators as the parser hands them to the node assembler: typed, global,
// let and member declarations, their nodes and reports, a let binding a
// name, constant suffixes, and for_each loops over known and unknown
// collections.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "core/ASTNode.h"
#include "core/UnresolvedSymbol.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Drives the assembler by hand, in the order declarationType() and then declareInitializer().
// Reports pile up in one stream, so a test empties it before it compares the next message.
class DeclaratorTest : public ThreadRunTest
{
  protected:
    // Runs after the members are built, so the stream exists by the time the context is pointed at
    // it.
    DeclaratorTest() { context->setError(errors); }

    Name name(const char* text) { return context->internName(text); }

    std::ostringstream errors;
    NodeAssembler assembler{context, process, nullptr};
};

TEST_F(DeclaratorTest, ATypedDeclaratorIsItsAssignmentOrItsReference)
{
    // The type stays in force for the declarators that follow: y below is an int too, without a
    // second call. The flag chooses between a stack variable (false) and a global one (true).
    assembler.declarationType(context->intType, false);
    Node* assigned = assembler.declareInitializer(name("x"), builder.constant(5));
    ASSERT_NE(assigned, nullptr);
    auto* x = dynamic_cast<StackVariable*>(context->globalModule()->findSymbol(name("x")));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->storageClass(), context->intType);
    EXPECT_FALSE(x->implicitType());
    EXPECT_EQ(assigned->numArgs(), 2u);
    // The first argument of the assignment is the node that refers to the new variable; the second
    // is the value.
    EXPECT_EQ(assigned->arg(0)->symbol, x);

    // Without a value an int takes its default value, or stays as it is.
    Node* plain = assembler.declareInitializer(name("y"), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(errors.str(), "");
    assembler.endStackFrame();
}

TEST_F(DeclaratorTest, ALetDeclaratorTakesItsValuesType)
{
    // A null type stands for let: the variable takes the type of its value, and implicitType()
    // records that.
    assembler.declarationType(nullptr, false);
    ASSERT_NE(assembler.declareInitializer(name("z"), assembler.constant(context->doubleType)), nullptr);
    auto* z = dynamic_cast<StackVariable*>(context->globalModule()->findSymbol(name("z")));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->storageClass(), context->doubleType);
    EXPECT_TRUE(z->implicitType());

    // With neither a type nor a value there is nothing to take a type from, so no node comes back.
    EXPECT_EQ(assembler.declareInitializer(name("w"), nullptr), nullptr);
    EXPECT_EQ(errors.str(),
              ", line 1, char 1: Cannot use default constructor with implicit type declaration (what type is it?).\n");
    errors.str("");
    // A nil value gives two reports in this order: its type is refused, and the declarator is then
    // treated as one without a value.
    EXPECT_EQ(assembler.declareInitializer(name("n"), assembler.constant(context->nilType)), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: cannot declare variable \"n\" as type nil\n"
                            ", line 1, char 1: Cannot use default constructor with implicit type declaration "
                            "(what type is it?).\n");
    // Nothing stays pending after a failure: the next declarator stands alone.
    errors.str("");
    // The let from the start of the test is still in force, so v takes its type from the constant.
    EXPECT_NE(assembler.declareInitializer(name("v"), builder.constant(1)), nullptr);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(DeclaratorTest, AGlobalDeclaratorTakesAProcessCell)
{
    // Compared as a difference, since the process may already hold globals before the test adds
    // one.
    const size_t before = process->globals.size();
    assembler.declarationType(context->intType, true);
    ASSERT_NE(assembler.declareInitializer(name("g"), builder.constant(4)), nullptr);
    EXPECT_NE(dynamic_cast<GlobalVariable*>(context->globalModule()->findSymbol(name("g"))), nullptr);
    EXPECT_EQ(process->globals.size(), before + 1);
    // A global let without a value is refused with the same report as a local one.
    assembler.declarationType(nullptr, true);
    EXPECT_EQ(assembler.declareInitializer(name("h"), nullptr), nullptr);
    EXPECT_EQ(errors.str(),
              ", line 1, char 1: Cannot use default constructor with implicit type declaration (what type is it?).\n");
}

TEST_F(DeclaratorTest, MemberDeclaratorsTakeNoInitialValueAndLetNone)
{
    Class* point = builder.declareClass("point", nullptr);
    // From here on declarators add members to the class instead of variables to the global module.
    assembler.pushScope(point, true);
    EXPECT_EQ(assembler.classScope(), point);
    assembler.declarationType(context->floatType, false);
    // A member produces no code, so a null result is normal here. Success shows only in the empty
    // report and in the symbol found in the class.
    EXPECT_EQ(assembler.declareInitializer(name("px"), nullptr), nullptr);
    EXPECT_NE(dynamic_cast<MemberVariable*>(point->findSymbol(name("px"))), nullptr);
    EXPECT_EQ(errors.str(), "");
    // The refusal comes before the member is added: py must not be found in the class afterwards.
    EXPECT_EQ(assembler.declareInitializer(name("py"), builder.constant(1)), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: initializer not allowed for member \"py\"\n");
    EXPECT_EQ(point->findSymbol(name("py")), nullptr);
    errors.str("");
    assembler.declarationType(nullptr, false);
    // A value does not help let inside a class; it is refused with a report of its own.
    EXPECT_EQ(assembler.declareInitializer(name("pz"), builder.constant(1)), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: let may not be used in this context.\n");
}

TEST_F(DeclaratorTest, ALetBindsANameAndTheWildcardAHiddenOne)
{
    assembler.declarationType(nullptr, false);
    ASSERT_NE(assembler.resolvePatterns(assembler.newPattern(name("b")), builder.constant(2)), nullptr);
    EXPECT_NE(context->globalModule()->findSymbol(name("b")), nullptr);
    const Name underscore = name("_");
    // The wildcard still yields a node for its value, but no symbol can be found under the name
    // "_".
    ASSERT_NE(assembler.resolvePatterns(assembler.newPattern(underscore), builder.constant(3)), nullptr);
    EXPECT_EQ(context->globalModule()->findSymbol(underscore), nullptr);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(DeclaratorTest, AnUnknownSuffixIsReported)
{
    EXPECT_EQ(assembler.suffix(builder.constant(10), name("px")), nullptr);
    EXPECT_EQ(errors.str(), ", line 1, char 1: Unknown suffix \"px\".\n");
}

TEST_F(DeclaratorTest, AForEachOverAnUnknownCollectionWaitsInAPlaceholder)
{
    const Type* ints = context->arrayType(context->intType, 1, 0);
    assembler.declarationType(context->intType, false);
    // The declaration of the loop variable has no value; the same node is used for both loops
    // below.
    Node* declaration = assembler.declareInitializer(name("e"), nullptr);
    Node* loop = assembler.foreachStatement(declaration, assembler.constant(ints), nullptr);
    ASSERT_NE(loop, nullptr);
    // The collection's type is known, so a finished loop comes back and no AST placeholder stands
    // behind it. It has three arguments even though no body was given.
    EXPECT_EQ(ASTNode::of(loop), nullptr);
    EXPECT_EQ(loop->numArgs(), 3u);
    EXPECT_EQ(loop->arg(0), declaration);

    // The second loop is built inside a function because the pending work is recorded there, as
    // hasUnresolvedBody() shows.
    Function* f = builder.defined("walker", context->intType, 0, 1);
    assembler.pushScope(f, true);
    // Nothing named "later" is declared, so the call has only a placeholder type and the assembler
    // cannot yet tell what the loop would go over.
    auto* unknown = new ASTCall(context->placeholder<UnresolvedCall>(), name("later"), {}, ASTNode::Position(),
                                {context->globalModule()});
    Node* waiting = assembler.foreachStatement(declaration, unknown, builder.constant(0));
    const auto* placeholder = dynamic_cast<const ASTForEach*>(ASTNode::of(waiting));
    ASSERT_NE(placeholder, nullptr);
    // The placeholder keeps the collection first and the declaration second, while the finished
    // loop above has the declaration as argument 0.
    EXPECT_EQ(placeholder->arg(0), unknown);
    EXPECT_EQ(placeholder->arg(1), declaration);
    EXPECT_TRUE(f->hasUnresolvedBody());
    assembler.popScope();
    assembler.endStackFrame();
}

} // namespace
