// Documentation strings in source: kept for the next declaration, or given
// to named symbols in a documentation block; read back through the
// process's documentation table.

#include "LanguageFixture.h"

#include "exec/QzProcess.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace QzTest {

namespace {

class DocumentationTest : public ::testing::Test
{
  protected:
    DocumentationTest() { context->setError(errors); }
    ~DocumentationTest() override
    {
        delete process;
        delete context;
    }

    void compile(const std::string& text) { context->evalText(text.c_str(), "prog.qz", process, {}); }
    // The symbol of that qualified name from the global module.
    const Symbol* symbol(const char* name)
    {
        return context->globalModule()->findSymbolByQualifiedName(context->internName(name), false);
    }
    // The documentation of the symbol; "(none)" without.
    std::string documentation(const Symbol* of)
    {
        const auto found = process->documentation.find(of);
        if (found == process->documentation.end()) return "(none)";
        return static_cast<const StringType::String*>(found->second)->text;
    }

    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
    Process* process = new Process(context);
    std::ostringstream errors;
};

TEST_F(DocumentationTest, AStringBeforeADeclarationDocumentsIt)
{
    compile("documentation: \"the first\" global int first = 1;"
            "documentation: second \"the second\" global int other = 2; global int second = 3;"
            "module: geo { documentation: \"inside\" global int inner = 4; }"
            "documentation: \"a module\" module: shapes { global int sides = 3; }");
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(documentation(symbol("first")), "the first");
    // Named, it waits for its own name.
    EXPECT_EQ(documentation(symbol("other")), "(none)");
    EXPECT_EQ(documentation(symbol("second")), "the second");
    EXPECT_EQ(documentation(symbol("geo.inner")), "inside");
    EXPECT_EQ(documentation(symbol("shapes")), "a module");
    EXPECT_EQ(documentation(symbol("shapes.sides")), "(none)");
}

TEST_F(DocumentationTest, AStringBeforeAFunctionDocumentsIt)
{
    compile("documentation: \"squares\" function: sq (float; float x) { return x * x; }"
            "documentation: cube \"cubes\" function: twice (float; float x) { return x * 2.0; }"
            "function: cube (float; float x) { return x * x * x; }");
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(documentation(symbol("sq")), "squares");
    EXPECT_EQ(documentation(symbol("twice")), "(none)");
    EXPECT_EQ(documentation(symbol("cube")), "cubes");
}

TEST_F(DocumentationTest, ABlockDocumentsTheSymbolsItNames)
{
    compile("module: geo { global int a = 1; global float b = 2.0; module: sub { global int c = 3; } }"
            "documentation: { geo.a \"the a\" geo.b int \"not a float\" geo.sub.c int \"the c\" nowhere \"lost\" }");
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(documentation(symbol("geo.a")), "the a");
    // With a type, only symbols of that type take it.
    EXPECT_EQ(documentation(symbol("geo.b")), "(none)");
    EXPECT_EQ(documentation(symbol("geo.sub.c")), "the c");
    // A block inside a module names what the module holds.
    compile("module: geo { documentation: { a \"the a, again\" } }");
    EXPECT_EQ(documentation(symbol("geo.a")), "the a, again");
    // After the block, a string waits for the next declaration again.
    compile("documentation: \"later\" global int later = 5;");
    EXPECT_EQ(documentation(symbol("later")), "later");
}

} // namespace

} // namespace QzTest
