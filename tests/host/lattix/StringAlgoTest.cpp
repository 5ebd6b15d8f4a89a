/*
 * Checks splitting, line wrapping and basename with tables of short inputs, plus one long
 * generated text for which wrap has to keep general properties instead of an exact result.
 */
#include <lattix/string_algo.h>
#include <lattix/tokenize.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(Tokenize, AppendsNonEmptyRunsInOrder)
{
    // The delimiters are a set of single characters, not one string, and empty runs between them
    // are dropped. With no delimiters the whole text is a single run.
    const struct { const char* text; const char* delimiters; std::vector<std::string> expected; } cases[] = {
        {"1.5,2,3", ",", {"1.5", "2", "3"}},
        {"01::02:03", ":", {"01", "02", "03"}},
        {":a:", ":", {"a"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"(float;int,float)", "(,; \t\r\n)", {"float", "int", "float"}},
        {"line one\n\n\nline two\n", "\n", {"line one", "line two"}},
        {"no delimiter", ",", {"no delimiter"}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases)
    {
        // The existing element shows that results are appended and the vector is not cleared.
        std::vector<std::string> out{"kept"};
        lattix::tokenize(out, c.text, c.delimiters);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
    }
}

TEST(Wrap, BreaksAtSeparatorsWithinTheWidth)
{
    // "aaa bbb" is exactly 7 wide and stays together at width 7 but not at 6. A word longer than
    // the width is not cut. A newline in the text restarts the count, so "ccccc d" (7) breaks at
    // width 6. Width 0 breaks at every separator.
    const struct { const char* text; int width; const char* expected; } cases[] = {
        {"short text", 65, "short text"},
        {"", 10, ""},
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},
        {"aaaaaaaaaa b", 4, "aaaaaaaaaa\nb"},
        {"a b\nccccc d", 6, "a b\nccccc\nd"},
        {"a  b", 10, "a  b"},
        {"a b", 0, "a\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lattix::wrap(c.text, ' ', "\n", c.width), c.expected) << '"' << c.text << '"';
}

TEST(Wrap, NoLineOfALongTextExceedsTheWidth)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word" + std::to_string(i * 37) + " ";
    const std::string wrapped = lattix::wrap(text, ' ', "\n", 65);
    // Each break stands in for exactly one separator, so turning breaks back into spaces has to
    // give the original text.
    std::string unwrapped = wrapped;
    for (char& c : unwrapped)
        if (c == '\n') c = ' ';
    EXPECT_EQ(unwrapped, text);
    std::size_t start = 0, lines = 0;
    // The <= lets a break at the very end count as one more, empty line.
    while (start <= wrapped.size())
    {
        std::size_t end = wrapped.find('\n', start);
        if (end == std::string::npos) end = wrapped.size();
        EXPECT_LE(end - start, 65u);
        // Words have at most 8 characters, so a line of 50 or fewer would have had room for
        // another. On the last line the product is 0, so it only has to be non-empty.
        EXPECT_GT(end - start, 50u * (end < wrapped.size())); // lines are filled
        ++lines;
        start = end + 1;
    }
    EXPECT_GT(lines, 20u);
}

TEST(Wrap, UsesTheGivenSeparatorAndBreak)
{
    // The break may be longer than one character; "aa,bb" fills the width of 5 exactly.
    EXPECT_EQ(lattix::wrap("aa,bb,cc", ',', "<br>", 5), "aa,bb<br>cc");
}

TEST(Basename, LastPathComponent)
{
    // Trailing slashes are dropped before the last component is taken, but a path of only "/"
    // stays as it is.
    const struct { const char* path; const char* expected; } cases[] = {
        {"/a/b/c.exr", "c.exr"}, {"c.exr", "c.exr"}, {"a/b/", "b"}, {"/", "/"},
        {"", ""}, {"//x//", "x"}, {"./shot,exr", "shot,exr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lattix::basename(c.path), c.expected) << c.path;
}
