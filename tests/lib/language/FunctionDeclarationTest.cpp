// Function declarations as the compiler keeps them: the names of anonymous
// functions, where a redeclaration points to, and the versions a
// polymorphic function gets per argument type.

#include "LanguageFixture.h"

#include "compiler/NodeAssembler.h"
#include "modules/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// Functions are declared here either by direct calls to a NodeAssembler or by evaluating source
// text, and the results are then inspected as symbols. With the assembler, declareFunction makes
// the function current and declareFunctionBody completes it and ends that state, so the two calls
// go in pairs. Each test has its own context, whose messages go to errors, where an empty text
// means that nothing was reported.
class FunctionDeclarationTest : public ::testing::Test
{
  protected:
    FunctionDeclarationTest() { context->setError(errors); }
    // The body runs before the members are destroyed, so the context goes while its error stream
    // still exists.
    ~FunctionDeclarationTest() override { delete context; }

    std::vector<const Function*> functionsNamed(const char* text) const
    {
        std::vector<const Function*> found;
        // Symbols of other kinds can share the name, so each one on the chain is tested.
        for (Symbol* s = context->globalModule()->findSymbol(context->internName(text)); s; s = s->nextOverload())
            if (const auto* function = dynamic_cast<const Function*>(s)) found.push_back(function);
        return found;
    }

    // The comma operator makes sure that ensureMachine has run before the context is built.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
    std::ostringstream errors;
};

TEST_F(FunctionDeclarationTest, AnonymousFunctionsGetNamesOfTheirOwn)
{
    NodeAssembler assembler(context, nullptr, nullptr);
    std::vector<std::string> names;
    // Two rounds in one context, because the names must differ from each other.
    for (int i = 0; i < 2; ++i)
    {
        // The null name is what asks for a generated one.
        Function* function = assembler.declareFunction(nullptr, context->intType, assembler.emptySymbolList(),
                                                       Function::AttrLambda | Function::AttrPerNodeFunc, true);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(assembler.currentFunction(), function);
        EXPECT_EQ(assembler.declareFunctionBody(function, assembler.constant(context->intType)), function);
        EXPECT_EQ(assembler.currentFunction(), nullptr);
        names.push_back(function->name().str());
    }
    EXPECT_EQ(names[0].rfind("__lambda", 0), 0u) << names[0];
    EXPECT_EQ(names[1].rfind("__lambda", 0), 0u) << names[1];
    EXPECT_NE(names[0], names[1]);
    EXPECT_FALSE(assembler.errorReported());
}

TEST_F(FunctionDeclarationTest, AMethodTakesItsObjectFirst)
{
    auto* point = new Class(context, "point", nullptr);
    context->globalModule()->addSymbol(point);
    NodeAssembler assembler(context, nullptr, nullptr);
    // With the class as the open scope, what is declared next becomes its member.
    assembler.pushScope(point, true);
    SymbolList parameters = assembler.newSymbolList(new ParameterVariable(context, "n", context->intType, 3));
    MemberFunction* method = assembler.declareMemberFunction("scale", context->intType, parameters, 0x80);
    assembler.removeSymbolList(parameters);
    ASSERT_NE(method, nullptr);
    // One parameter was declared, but the object is put in front of it, so n moves to position 1.
    ASSERT_EQ(method->numArgs(), 2);
    EXPECT_EQ(method->parameter(0)->name().str(), "this");
    EXPECT_EQ(method->argType(0), point);
    EXPECT_EQ(method->argType(1), context->intType);
    EXPECT_EQ(assembler.declareFunctionBody(method, assembler.constant(context->intType)), method);
    EXPECT_EQ(point->findSymbol(context->internName("scale")), method);

    // A constructor's body ends with its object, which it yields.
    MemberFunction* constructor = assembler.declareMemberFunction("point", nullptr, assembler.emptySymbolList(), 0x80);
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(assembler.declareFunctionBody(constructor, assembler.noOpCall()), constructor);
    const Node* body = constructor->body();
    ASSERT_NE(body, nullptr);
    // The given body becomes the first of two arguments, with the object as the second.
    ASSERT_EQ(body->numArgs(), 2u);
    EXPECT_EQ(body->arg(1)->symbol, constructor->parameter(0));
    EXPECT_FALSE(assembler.errorReported());
}

TEST_F(FunctionDeclarationTest, ARedeclarationNamesWhereTheFirstIsWhileAnnotating)
{
    // Has to be on before the text is evaluated, so that the first declaration's place is known
    // for the message.
    context->setAnnotate(true);
    // The two differ in the parameter's name alone, which does not make them overloads.
    EXPECT_THROW(context->evalText("function: f(int; int x) { return x; }\nfunction: f(int; int y) { return y; }",
                                   "prog.qz", nullptr, {}),
                 ParseSyntaxException);
    // The first position is the end of the second parameter list, the other lies just before the
    // closing brace of the first body.
    EXPECT_EQ(errors.str(), "prog.qz, line 2, char 23: Redeclaration of \"f\" declared at prog.qz, line 1, char 36\n");
}

TEST_F(FunctionDeclarationTest, ReturnsEndingEveryPathBecomeTheBodysValue)
{
    context->evalText("function: pick(int; bool c) { if (c) return 1; return 2; }", "prog.qz", nullptr, {});
    EXPECT_EQ(errors.str(), "");
    const std::vector<const Function*> picks = functionsNamed("pick");
    ASSERT_EQ(picks.size(), 1u);
    ASSERT_NE(picks[0]->body(), nullptr);
    // An if that returns, followed by a return, is turned into one conditional expression.
    EXPECT_EQ(picks[0]->body()->symbol->name().str(), "?:");
}

TEST_F(FunctionDeclarationTest, APolymorphicFunctionGetsOneVersionPerArgumentType)
{
    context->evalText("function: dup('a; 'a x) { return x + x; } dup(21); dup(\"ab\"); dup(4);", "prog.qz", nullptr,
                      {});
    EXPECT_EQ(errors.str(), "");
    const std::vector<const Function*> dups = functionsNamed("dup");
    // Two int calls share a version, so three calls give two versions, and the polymorphic
    // original makes three functions.
    ASSERT_EQ(dups.size(), 3u);
    std::vector<std::string> versions;
    for (const Function* dup : dups)
        if (!dup->isPolymorphic()) versions.push_back(dup->argType(0)->name().str());
    // Sorted, so that the order of the overload chain does not matter.
    std::sort(versions.begin(), versions.end());
    EXPECT_EQ(versions, (std::vector<std::string>{"int", "string"}));
}

} // namespace

} // namespace QzTest
