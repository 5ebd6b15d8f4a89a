// Regular expressions: making, matching, capturing and replacing, their
// errors and printing, on both thread kinds.

#include "RegexTypeTest.h"

#include "core/SymbolicConstant.h"
#include "exec/GarbageCollector.h"
#include "types/DynamicArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace QzTest {

Node* RegexTypeTest::re(const char* pattern, int flags)
{
    return builder.callOf("regex", {s, i}, {str(pattern), builder.constant(flags)});
}

Node* RegexTypeTest::match(Node* regex, const char* text)
{
    return builder.call(TreeBuilder::overload(r, "match", {r, s}), {regex, str(text)});
}

Node* RegexTypeTest::smatch(Node* regex, const char* text)
{
    return builder.call(TreeBuilder::overload(r, "smatch", {r, s}), {regex, str(text)});
}

Node* RegexTypeTest::replace(Node* regex, const char* text, const char* replacement)
{
    return builder.call(TreeBuilder::overload(r, "replace", {r, s, s}), {regex, str(text), str(replacement)});
}

namespace {

const int Extended = RegexType::Extended;

TEST_F(RegexTypeTest, MatchFindsTheExpressionAnywhere)
{
    struct Case
    {
        const char* pattern;
        int flags;
        const char* text;
        bool matches;
    } cases[] = {
        {"a+b", Extended, "xxaab", true},
        {"^b", Extended, "ab", false},
        {"A", RegexType::IgnoreCase | Extended, "a", true},
        {"A", Extended, "a", false},
        {"a\\{2\\}", RegexType::Basic, "baab", true},
        {"a\\{2\\}", RegexType::Basic, "bab", false},
        // In the extended syntax the escaped braces are plain characters.
        {"a\\{2\\}", Extended, "a{2}", true},
        {"a+", RegexType::Basic, "a+", true},
        {"a+", RegexType::Basic, "aa", false},
        {"a.c", RegexType::NoSpec | Extended, "a.c", true},
        {"a.c", RegexType::NoSpec | Extended, "abc", false},
        {"a.c", RegexType::NoSpec, "abc", false},
        {"A.C", RegexType::NoSpec | RegexType::IgnoreCase, "xa.cx", true},
        {"x", RegexType::NoSub | Extended, "axb", true},
        {"", Extended, "", true},
        // Bits the language does not name never reach the compiler: 8 is not
        // the newline mode, so "." still matches a line end.
        {"a.b", Extended | 8, "a\nb", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(match(re(c.pattern, c.flags), c.text)) & 1, c.matches ? 1 : 0)
            << c.pattern << " flags " << c.flags << " on " << c.text;
}

TEST_F(RegexTypeTest, NoSpecTakesEverySpecialCharacterLiterally)
{
    const char* specials = ".[]()*+?{}|^$\\";
    for (int syntax : {int(RegexType::Basic), Extended})
    {
        EXPECT_EQ(value(match(re(specials, RegexType::NoSpec | syntax), "x.[]()*+?{}|^$\\y")) & 1, 1) << syntax;
        EXPECT_EQ(value(match(re(specials, RegexType::NoSpec | syntax), ".[]()*+?{}|^$")) & 1, 0) << syntax;
        EXPECT_EQ(text(replace(re("\\1", RegexType::NoSpec | syntax), "a\\1b", "-")), "a-b") << syntax;
    }
}

TEST_F(RegexTypeTest, SmatchGivesTheMatchAndEachSubexpression)
{
    EXPECT_EQ(stringElements(smatch(re("(a)(x)?"), "ba")), (std::vector<std::string>{"a", "a", "(nil)"}));
    EXPECT_EQ(stringElements(smatch(re("z"), "abc")), std::vector<std::string>{});
    EXPECT_EQ(result(smatch(re("z"), "abc"))._Pointer, nullptr);
    EXPECT_EQ(stringElements(smatch(re("([0-9]+)-([0-9]+)"), "tel 12-345 x")),
              (std::vector<std::string>{"12-345", "12", "345"}));
    // Bytes, as the C locale counts them: "é+" repeats the last byte only.
    EXPECT_EQ(stringElements(smatch(re("h([^b]+)"), "ahééb")), (std::vector<std::string>{"héé", "éé"}));
    EXPECT_EQ(stringElements(smatch(re("h(é+)"), "ahééb")), (std::vector<std::string>{"hé", "é"}));
    EXPECT_EQ(stringElements(smatch(re("b*"), "abc")), (std::vector<std::string>{""}));
}

TEST_F(RegexTypeTest, ReplaceSubstitutesEveryMatch)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"o", "foo", "0", "f00"},
        {"(a)(b)", "xaby", "\\2\\1", "xbay"},
        {"(a)(b)", "xaby", "[\\&]", "x[ab]y"},
        {"(a)(b)", "xaby", "\\\\", "x\\y"},
        {"(a)(b)", "xaby", "&", "x&y"},
        {"(a)(b)", "xaby", "<\\0>", "x<ab>y"},
        {"^a", "aaa", "b", "bbb"},
        {"z", "abc", "-", "abc"},
        {"b", "", "-", ""},
        // A backslash before another character is dropped with it; a lone
        // one at the end stays.
        {"b", "abc", "[\\q]", "a[]c"},
        {"b", "abc", "x\\", "ax\\c"},
        // After an empty match one whole character is copied and the search goes on.
        {"x*", "abc", "-", "-a-b-c-"},
        {"x*", "xxa", "-", "--a-"},
        {"$", "abc", "-", "abc-"},
        {"x*", "éa", "-", "-é-a-"},
        {"a*", "", "-", "-"},
        // A group that matched the empty text at the end of the remainder.
        {"(b)(c*)", "ab", "[\\2]", "a[]"},
        {"b(c*)$", "ab", "[\\1]", "a[]"},
        {"é", "hé hé", "e", "he he"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(replace(re(c.pattern), c.text, c.replacement)), c.expected)
            << c.pattern << " on " << c.text << " with " << c.replacement;
}

TEST_F(RegexTypeTest, ErrorsAreLanguageExceptions)
{
    const std::string badIndex = "bad replacement index: out of range";
    EXPECT_EQ(error(replace(re("(a)"), "a", "\\5")), badIndex);
    EXPECT_EQ(error(replace(re("(a)|(b)"), "a", "\\2")), badIndex);
    const std::string compile = error(re("("));
    EXPECT_EQ(compile.rfind("Regular exression error: ", 0), 0u) << compile;
    EXPECT_GT(compile.size(), std::string("Regular exression error: ").size());
    EXPECT_EQ(error(re("a\\{1", RegexType::Basic)).rfind("Regular exression error: ", 0), 0u);
    EXPECT_EQ(error(builder.callOf("regex", {s}, {str("[z-a]")})).rfind("Regular exression error: ", 0), 0u);

    // A regex compiled without positions refuses what needs them.
    const std::string noSub = "Regular exression error: compiled with NoSub, the expression reports no positions";
    EXPECT_EQ(error(smatch(re("(x)", RegexType::NoSub | Extended), "x")), noSub);
    EXPECT_EQ(error(replace(re("x", RegexType::NoSub | Extended), "x", "y")), noSub);

    const std::string nil = "nil argument to function";
    EXPECT_EQ(error(builder.callOf("regex", {s}, {str(nullptr)})), nil);
    EXPECT_EQ(error(re(nullptr)), nil);
    EXPECT_EQ(error(match(builder.object(r, nullptr), "a")), nil);
    EXPECT_EQ(error(match(re("a"), nullptr)), nil);
    EXPECT_EQ(error(smatch(builder.object(r, nullptr), "a")), nil);
    EXPECT_EQ(error(replace(re("a"), "a", nullptr)), nil);
    EXPECT_EQ(error(replace(re("a"), nullptr, "b")), nil);

    // A regex object never compiled, as a reader would make one.
    EXPECT_EQ(error(match(builder.object(r, r->newObject()), "a")),
              "Regular exression error: the expression is not compiled");
}

// Repetition operators one after the other are refused before the C
// library's compiler sees them; each one doubled its work.
TEST_F(RegexTypeTest, StackedRepetitionsAreRefused)
{
    const int Basic = RegexType::Basic;
    const std::string refused = "Regular exression error: Invalid preceding regular expression";
    const std::pair<const char*, int> stacked[] = {
        {"a+++", Extended},    {"a*?", Extended},           {"a{2}+", Extended},
        {"a{2}{3}", Extended}, {"(a)*+", Extended},         {"x|b?*", Extended},
        {"[]]*+", Extended},   {"[[:alpha:]]+*", Extended}, {"a**", Basic},
        {"a\\{2\\}*", Basic},  {"a*\\{2\\}", Basic},        {"a+++a+++a+++a+++a+++a+++a+++a+++a+++a+++a+++", Extended}};
    for (const auto& [pattern, flags] : stacked)
        EXPECT_EQ(error(re(pattern, flags)), refused) << pattern;

    // One operator per atom, escaped or bracketed operators, and an operator
    // that opens an expression (where it stands for itself) all compile.
    const std::pair<const char*, const char*> accepted[] = {{"(a+)+b", "aab"}, {"a+b*c?", "ac"},     {"[*+]+", "*+"},
                                                            {"\\*+", "**"},    {"a{2}b{1,}", "aab"}, {"[]*]+", "]*"}};
    for (const auto& [pattern, text] : accepted)
        EXPECT_EQ(value(match(re(pattern), text)) & 1, 1) << pattern;
    EXPECT_EQ(value(match(re("**", Basic), "x**")) & 1, 1);
    EXPECT_EQ(value(match(re("a\\*\\*", Basic), "a**")) & 1, 1);
    EXPECT_EQ(value(match(re("a+++", RegexType::NoSpec), "a+++")) & 1, 1);
}

TEST_F(RegexTypeTest, ScriptsCatchTheRegexError)
{
    Thread* thread = process->newApplicationThread();
    try
    {
        r->allocate(*thread, "(", Extended);
        FAIL() << "compiled";
    }
    catch (const ProgramException& e)
    {
        const auto* object = static_cast<const ExceptionObject*>(e.object());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->type, context->exceptionType);
        EXPECT_EQ(std::string(object->message.c_str()).rfind("Regular exression error: ", 0), 0u);
        EXPECT_EQ(thread->exception, e.object());
    }
}

TEST_F(RegexTypeTest, PrintsItsPattern)
{
    Thread* thread = process->newApplicationThread();
    auto* regex = r->allocate(*thread, "ab+\"", Extended);
    std::ostringstream out;
    r->outputValue(out, Value::holding(static_cast<void*>(regex)), false);
    EXPECT_EQ(out.str(), "\"ab+\\\"\"r");
    std::ostringstream nil;
    r->outputValue(nil, Value::holding(static_cast<void*>(nullptr)), false);
    EXPECT_EQ(nil.str(), "nil");

    std::ostringstream printed;
    std::ostream* saved = &context->outputStream();
    context->setOutput(printed);
    const Function* print = TreeBuilder::overload(context->globalModule(), "print", {r});
    ASSERT_NE(print, nullptr);
    onBothThreads(builder.call(print, {builder.object(r, regex)}));
    onBothThreads(builder.call(print, {builder.object(r, nullptr)}));
    context->setOutput(*saved);
    EXPECT_EQ(printed.str(), "ab+\"ab+\"nilnil");
}

TEST_F(RegexTypeTest, TheFlagsAreConstantsOfTheType)
{
    const std::pair<const char*, int> flags[] = {{"Extended", 1}, {"Basic", 0},  {"NoSpec", 16}, {"IgnoreCase", 2},
                                                 {"NoSub", 4},    {"NotBOL", 1}, {"NotEOL", 2}};
    for (const auto& [name, bits] : flags)
    {
        const auto* constant = dynamic_cast<const SymbolicConstant*>(r->findSymbol(context->lookupName(name)));
        ASSERT_NE(constant, nullptr) << name;
        EXPECT_EQ(constant->value()._int, bits) << name;
    }
    EXPECT_NE(context->lookupName("regex[]").isNull(), true);
}

// Patterns whose work grows faster than the text, at sizes that end in
// seconds (the README gives the figures for larger texts): they still give
// the right answers.
TEST_F(RegexTypeTest, HostilePatternsEndOnSmallTexts)
{
    const std::pair<const char*, size_t> cases[] = {
        {"(a+)+b", 2000}, {"(a|aa)*c", 2000}, {"(.*)*x", 100000}, {"(a*)\\1b", 150}};
    for (const auto& [pattern, length] : cases)
    {
        const std::string text(length, 'a');
        EXPECT_EQ(value(match(re(pattern), text.c_str())) & 1, 0) << pattern;
        EXPECT_EQ(stringElements(smatch(re(pattern), text.c_str())), std::vector<std::string>{}) << pattern;
        EXPECT_EQ(this->text(replace(re(pattern), text.c_str(), "-")), text) << pattern;
    }
}

// Regexes nothing refers to give their compiled form back when collected.
TEST_F(RegexTypeTest, AMillionRegexesKeepMemoryFlat)
{
    Thread* thread = process->newApplicationThread();
    auto residentMiB = [] {
        long pages = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> pages >> resident;
        return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
    };
    const auto before = int64_t(RegexType::compiledCount());
    const int total = 1000000;
    long afterWarmUp = 0;
    int64_t mostHeld = 0;
    for (int k = 0; k < total; ++k)
    {
        r->allocate(*thread, "a+b", Extended);
        if (k % 1000 == 0) mostHeld = std::max(mostHeld, int64_t(RegexType::compiledCount()) - before);
        if (k == total / 4) afterWarmUp = residentMiB();
    }
    const long atEnd = residentMiB();
    EXPECT_LT(mostHeld, total / 10);
    // Under the address sanitizer its own bookkeeping grows by some 100 MiB;
    // the compiled forms of 750000 regexes would hold over 1 GiB.
    EXPECT_LT(atEnd - afterWarmUp, 200) << afterWarmUp << " MiB after a quarter, " << atEnd << " MiB at the end";
    GarbageCollector::collect();
    GC_invoke_finalizers();
    EXPECT_LT(int64_t(RegexType::compiledCount()) - before, 1000);
}

} // namespace

} // namespace QzTest
