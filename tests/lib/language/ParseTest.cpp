// Compilation through the entry points: syntax errors and their reports,
// the parser's trace and limits, type parses, and what the entry points do
// with processes and the input stream.

#include "LanguageFixture.h"
#include "ScriptTexts.h"

#include "compiler/NodeAssembler.h"
#include "compiler/Parse.h"
#include "compiler/Scanner.h"
#include "modules/Environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace QzTest {

namespace {

// A failed compilation shows itself in two ways, a ParseSyntaxException and a text in `errors`,
// and the tests check both because either could go missing alone. The context is replaceable,
// which one test uses to give each text a clean set of names.
class ParseTest : public ::testing::Test
{
  protected:
    // Both members are initialized by the time this body runs, so the stream exists when the
    // context is told of it, and it is still alive when the destructor deletes the context.
    ParseTest() { context->setError(errors); }
    ~ParseTest() override { delete context; }

    // evalText's result; the reports are in `errors`.
    TypedValue eval(const std::string& text, Process* process = nullptr)
    {
        return context->evalText(text.c_str(), "prog.qz", process, {});
    }
    // True for the empty result: no type, and 16 bytes of value that are all zero. Comparing the
    // bytes and not one member also catches leftovers in the rest of the value.
    static bool isZero(const TypedValue& v)
    {
        static const unsigned char zeros[16] = {};
        return v.type == nullptr && std::memcmp(v.value._bytes, zeros, sizeof zeros) == 0;
    }

    // The comma makes ensureMachine() run before the context is constructed.
    QzLangContext* context = (ensureMachine(), new QzLangContext("test", "test"));
    std::ostringstream errors;
};

TEST_F(ParseTest, ASyntaxErrorIsReportedWhereItIsAndThrows)
{
    EXPECT_THROW(eval("1 +;"), ParseSyntaxException);
    // On the first line the column is one past the end of the token: the ";" is the fourth
    // character and the report says 5.
    EXPECT_EQ(errors.str(), "prog.qz, line 1, char 5: syntax error\n");
}

TEST_F(ParseTest, ParsingGoesOnAfterAMissingSemicolon)
{
    EXPECT_THROW(eval("x = 1\nwhile (a) b;\ny = +;\nz = 5;"), ParseSyntaxException);
    // On later lines the column is that of the token's last character: "while" ends at 5 and the
    // ";" of the third line is at 6. Both errors are reported, and one exception covers them.
    EXPECT_EQ(errors.str(), "prog.qz, line 2, char 5: syntax error\nprog.qz, line 3, char 6: syntax error\n");
}

TEST_F(ParseTest, TextsOfTheGrammarParse)
{
    // Forms the compiler refuses say why, and only that; every other text
    // compiles without a report.
    const std::map<std::string, std::string> awaited = {
        {"return; return 1;", "prog.qz, line 1, char 8: Cannot return outside of a function.\n"},
        {"interface: shape { method: area (float;); }",
         "prog.qz, line 1, char 41: method declaration not allowed in this context.\n"},
        // Patterns that cannot match the type of their value.
        {"int x = 1, y; let (a, b) = c; global float z;",
         "prog.qz, line 1, char 30: Pattern will not match against type \"type*\", requires match of type pattern "
         "\"?tuple\"\n"},
        {"let v = 1; case (v) { x -> 1; (a, b) : c -> 2; _ -> 3; }",
         "prog.qz, line 1, char 44: Pattern will not match against type \"int\", requires match of type pattern "
         "\"?list\"\nprog.qz, line 1, char 44: invalid case pattern\n"},
        // The rest of the text up to the next ";" goes with the failed statement.
        {"require foo; use bar;", "prog.qz, line 1, char 13: Can't locate module named \"foo\" in path (.).\n"},
    };
    // The path is part of the awaited "Can't locate module" report, so it is fixed here and put
    // back after the loop.
    Environment::setModulePath({"."});
    for (const std::string& text : grammarTexts())
    {
        errors.str("");
        // Each text in a context of its own, as its names are declared there.
        delete context;
        context = new QzLangContext("test", "test");
        // The new context knows nothing of the stream the constructor set, so it has to be
        // attached again.
        context->setError(errors);
        // Compiled only: names the texts leave undeclared fail when run.
        Process* process = new Process(context);
        std::istringstream in(text);
        const auto found = awaited.find(text);
        // Texts without an entry in the map must compile and stay silent; an entry means both an
        // exception and exactly that report.
        if (found == awaited.end())
        {
            EXPECT_NO_THROW(context->parseStream(process, in, "prog.qz")) << text;
            EXPECT_EQ(errors.str(), "") << text;
        }
        else
        {
            EXPECT_THROW(context->parseStream(process, in, "prog.qz"), ParseSyntaxException) << text;
            EXPECT_EQ(errors.str(), found->second) << text;
        }
        // Goes before the next round deletes the context the process was made with.
        delete process;
    }
    // The loop uses EXPECT and not ASSERT, so a failing text does not skip this reset.
    Environment::reset();
}

TEST_F(ParseTest, ReservedTokensAreSyntaxErrors)
{
    // The last text holds the first byte of a two-byte UTF-8 character followed by a space, so the
    // character is never completed.
    for (const char* text : {"yield x;", "const int x;", "type: t;", "a .. b;", "a .... b;", "a => b;", "a \xC3 b;"})
    {
        errors.str("");
        EXPECT_THROW(eval(text), ParseSyntaxException) << text;
        EXPECT_NE(errors.str().find("syntax error"), std::string::npos) << text;
    }
}

TEST_F(ParseTest, TheDebugMarkerStartsTheTrace)
{
    testing::internal::CaptureStderr();
    eval("{%%debug%%} 1;");
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("Next token is"), std::string::npos);
    EXPECT_NE(trace.find("Shifting"), std::string::npos);
    testing::internal::CaptureStderr();
    // Compiled in the same context, and silent: the marker's trace must not carry over to the next
    // compilation.
    eval("1;");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ParseTest, NestingBeyondTheStacksIsMemoryExhausted)
{
    EXPECT_THROW(eval(std::string(20000, '(')), ParseSyntaxException);
    // The parser gives up at a depth of about 10000, halfway through the text, and reports it
    // instead of overflowing.
    EXPECT_EQ(errors.str(), "prog.qz, line 1, char 10000: memory exhausted\n");
    errors.str("");
    // 3000 levels fit. The trailing "x" without its semicolon still makes the text fail, so what
    // is checked is that the failure is of another kind.
    EXPECT_THROW(eval(std::string(3000, '(') + "1" + std::string(3000, ')') + ";x"), ParseSyntaxException);
    EXPECT_EQ(errors.str().find("memory exhausted"), std::string::npos);
}

TEST_F(ParseTest, ParseReportsAreCutAt255Characters)
{
    std::istringstream in("");
    std::ostringstream out;
    NodeAssembler assembler(context, nullptr, nullptr);
    Scanner scanner(&in, &out);
    scanner.init("s", &assembler);
    // With the line at 0 the reports carry the source name "s" and no line or column.
    assembler.setLine(0);
    const std::string name(10000, 'm');
    ParseError(&scanner, "Can't locate module named \"%s\" in path (%s).", name.c_str(), ".");
    ParseWarning(&scanner, "%s", name.c_str());
    // The limit covers the message without the "s: " in front and the newline behind. The fixed
    // beginning takes 27 characters, which leaves room for 228 of the 10000 letters.
    const std::string cut = ("Can't locate module named \"" + name).substr(0, 255);
    EXPECT_EQ(errors.str(), "s: " + cut + "\ns: " + name.substr(0, 255) + "\n");
    EXPECT_TRUE(assembler.errorReported());
}

TEST_F(ParseTest, ATypeIsAUnitOfItsOwn)
{
    EXPECT_TRUE(isZero(eval("int")));
    // The type comes back through the context and not as the result, which stays empty because
    // there is nothing to run.
    EXPECT_EQ(context->parsedType, context->intType);
    EXPECT_EQ(context->parseType("float", nullptr), context->floatType);
    EXPECT_EQ(errors.str(), "");
}

TEST_F(ParseTest, ATypeParseOfSomethingElseIsNull)
{
    for (const char* text : {"1", "x = 1;", "", "1 +"})
    {
        errors.str("");
        EXPECT_EQ(context->parseType(text, nullptr), nullptr) << text;
        EXPECT_NE(errors.str(), "") << text;
        // The mode has to be switched off after a failure too, or the next ordinary text would be
        // parsed as a type.
        EXPECT_FALSE(context->typeParseMode);
    }
    // The stream is emptied in each round, so this is the report for the last text, "1 +".
    EXPECT_EQ(errors.str(), "internal type parser, line 1, char 4: syntax error\n");
}

TEST_F(ParseTest, EntryPointsMakeNoLastingProcess)
{
    // Compared as a difference, since the list is shared by the whole program and may hold other
    // processes. The calls below cover an empty text, a success, a syntax error, a type parse and
    // a file that cannot be opened.
    const size_t before = Process::_processes.size();
    EXPECT_TRUE(isZero(eval("")));
    EXPECT_EQ(eval("1;").value._int, 1);
    EXPECT_THROW(eval("1 +;"), ParseSyntaxException);
    context->parseType("int", nullptr);
    EXPECT_THROW(context->evalFile("/nonexistent/x.qz", nullptr, {}), StreamOpenFailureException);
    EXPECT_EQ(Process::_processes.size(), before);
}

TEST_F(ParseTest, AReusedProcessKeepsNoOldTreeToRun)
{
    Process* process = new Process(context);
    // If this tree were run, the result would have the type int, and isZero() would fail on the
    // type alone.
    Node* old = new DataNode(0, nullptr, context->intType);
    process->rootNode = old;
    // Nothing this compilation made is run: not the old tree either.
    EXPECT_TRUE(isZero(eval("", process)));
    EXPECT_EQ(process->rootNode, old);
    // A failed compilation leaves no tree in the process.
    EXPECT_THROW(eval("1 +;", process), ParseSyntaxException);
    // An empty text leaves the old root in place, while a failure clears it, so a caller must not
    // expect its earlier tree after an exception.
    EXPECT_EQ(process->rootNode, nullptr);
    delete process;
}

TEST_F(ParseTest, TheInputStreamComesBackWhateverHappens)
{
    std::istringstream mine("mine");
    context->setInput(mine);
    eval("1;");
    // Addresses are compared: the very same stream object has to be back, not one with equal
    // content.
    EXPECT_EQ(&context->inputStream(), &mine);
    EXPECT_THROW(eval("1 +;"), ParseSyntaxException);
    EXPECT_EQ(&context->inputStream(), &mine);
    EXPECT_THROW(context->evalFile("/nonexistent/x.qz", nullptr, {}), StreamOpenFailureException);
    EXPECT_EQ(&context->inputStream(), &mine);
    context->parseType("1", nullptr);
    EXPECT_EQ(&context->inputStream(), &mine);
    // `mine` is destroyed at the end of this test, before the fixture deletes the context, so the
    // context must not be left pointing to it.
    context->setInput(std::cin);
}

TEST_F(ParseTest, ParseStreamCompilesIntoTheGivenProcess)
{
    Process* process = new Process(context);
    std::istringstream good("x = 1;");
    EXPECT_NO_THROW(context->parseStream(process, good, "stream"));
    // The same process takes a second compilation. The earlier success does not keep the failure
    // from being thrown and reported under the name given here.
    std::istringstream bad("x = ;");
    EXPECT_THROW(context->parseStream(process, bad, "stream"), ParseSyntaxException);
    EXPECT_EQ(errors.str(), "stream, line 1, char 6: syntax error\n");
    delete process;
}

} // namespace

} // namespace QzTest
