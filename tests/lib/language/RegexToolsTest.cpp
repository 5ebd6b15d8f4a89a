// The regex type against independent tools on the same extended expressions:
// grep -E decides matches, sed -E replaces (s///g, and s/// where there is one
// match), python3's re captures (on patterns where its leftmost-first choice
// equals the leftmost-longest one of POSIX).

#include "RegexTypeTest.h"

#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

// The text in single quotes for the shell.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What the command prints on its one line, without the line end.
std::string lineOf(const std::string& command)
{
    std::string output;
    ZolTest::run(command, &output);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

TEST_F(RegexTypeTest, MatchAgreesWithGrep)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ab+c", "xabbbcx"},        {"ab+c", "ac"},          {"^[a-z]+$", "hello"},  {"^[a-z]+$", "Hello"},
        {"(foo|bar)baz", "xbarbaz"}, {"(foo|bar)baz", "xbaz"}, {"[[:digit:]]{3}", "a12b"},
        {"[[:digit:]]{3}", "a123"}, {"colou?r", "color"},     {"\\.", "a.b"},          {"\\.", "ab"},
        {"[^abc]", "abc"},          {"[^abc]", "abd"},        {"(ab){2}", "xabab"},    {"(ab){2}", "xab"},
        {"x|y|z", "w"},             {"[[:space:]]", "a b"},   {"^$", ""},              {"é+", "hé"},
    };
    for (const auto& [pattern, subject] : cases)
    {
        // The format '%s\n' passes the subject on unchanged and makes it one full line, so even
        // the empty subject gives grep a line for "^$" to match. LC_ALL=C makes grep work on
        // bytes.
        const int status = ZolTest::run("printf '%s\\n' " + quoted(subject) + " | LC_ALL=C grep -qE " + quoted(pattern));
        // grep exits with 0 for a match, 1 for none and more on an error, so a pattern it rejects
        // cannot pass as "no match".
        ASSERT_TRUE(status == 0 || status == 1) << pattern;
        EXPECT_EQ(value(match(re(pattern), subject)) & 1, status == 0 ? 1 : 0) << pattern << " on " << subject;
    }
}

TEST_F(RegexTypeTest, ReplaceAgreesWithSed)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        const char* replacement;
        // Set where the text holds exactly one match, so that replacing the first match and
        // replacing all must give the same text.
        bool once;
    } cases[] = {
        {"o", "foo boo", "0", false},
        {"([a-z]+)@([a-z]+)", "me@home you@work", "\\2 at \\1", false},
        {"[0-9]+", "a1b22c333", "<\\0>", false},
        {"(a|b)c", "acbcdc", "[\\1]", false},
        {"é", "héhé", "e", false},
        {" +", "a  b   c", " ", false},
        {"(x)(y)(z)", "--xyz--", "\\3\\2\\1", true},
        {"[[:upper:]]+", "abcDEFghi", "_", true},
        {"b(a|n)+", "bananas", "\\1", true},
        {"\\\\", "a\\b\\c", "/", false},
    };
    for (const Case& c : cases)
    {
        const std::string ours = text(replace(re(c.pattern), c.text, c.replacement));
        const std::string sed = "printf '%s\\n' " + quoted(c.text) + " | LC_ALL=C sed -E ";
        // Commas delimit the sed expression, so no pattern or replacement may contain one, while
        // "/" is free to be a replacement. The first case becomes s,o,0, and then s,o,0,g.
        const std::string expression = std::string("s,") + c.pattern + "," + c.replacement + ",";
        EXPECT_EQ(ours, lineOf(sed + quoted(expression + "g"))) << c.pattern << " on " << c.text;
        if (c.once)
        {
            EXPECT_EQ(ours, lineOf(sed + quoted(expression))) << c.pattern << " on " << c.text;
        }
    }
}

TEST_F(RegexTypeTest, CapturesAgreeWithPython)
{
    const std::pair<const char*, const char*> cases[] = {
        {"([a-z]+)([0-9]+)", "abc123def"},
        {"(a)(x)?", "ba"},
        {"([0-9]{4})-([0-9]{2})-([0-9]{2})", "on 2024-01-31."},
        {"(ab|cd)+", "xabcdab"},
        {"(a*)(b)", "caaab"},
        {"([^ ]+) ([^ ]+)", "first second third"},
        {"x(y)?z", "xz"},
        {"(q)", "abc"},
    };
    ZolTest::TempDir dir;
    std::ofstream program(dir.file("captures.py"));
    program << "import re\n"
               "cases = [\n";
    // The shell quoting doubles as a Python raw string, as in (r'(a)(x)?', r'ba'). That holds only
    // while no text contains a single quote or ends in a backslash.
    for (const auto& [pattern, subject] : cases)
        program << "  (r" << quoted(pattern) << ", r" << quoted(subject) << "),\n";
    // Prints one line for each case: the whole match and then the groups, joined by the character
    // 0x1f so that spaces inside a group stay distinct from the borders between groups.
    program << "]\n"
               "for p, t in cases:\n"
               "    m = re.search(p, t)\n"
               "    print('\\x1f'.join('(nil)' if g is None else g for g in [m.group(0)] + list(m.groups())) if m "
               "else '(no match)')\n";
    // Flushes the script to disk before python3 reads it.
    program.close();
    std::string output;
    ASSERT_EQ(ZolTest::run("python3 " + dir.file("captures.py"), &output), 0);
    std::istringstream lines(output);
    // Walks the cases in the order they were written to the script, so each line read belongs to
    // the case at hand.
    for (const auto& [pattern, subject] : cases)
    {
        std::string expected;
        std::getline(lines, expected);
        std::string ours;
        // Empty when nothing matched, since a match gives at least the whole text matched. For
        // "(a)(x)?" on "ba" the pieces are a, a and (nil), the last for the group that took no
        // part.
        const std::vector<std::string> pieces = stringElements(smatch(re(pattern), subject));
        for (size_t k = 0; k < pieces.size(); ++k)
            ours += (k ? "\x1f" : "") + pieces[k];
        EXPECT_EQ(pieces.empty() ? "(no match)" : ours, expected) << pattern << " on " << subject;
    }
}

} // namespace

} // namespace QzTest
