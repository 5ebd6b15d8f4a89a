// The cleaning of texts before they are drawn or measured.

#include "RemoveReturns.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of texts through removeReturns and compares the exact results. A return goes if a
// newline follows it, empty lines before later text get a space, and newlines at the end are cut:
// "\r\r\n" leaves "\r".
TEST(RemoveReturns, EmptyLinesKeepASpaceAndTrailingNewlinesGo)
{
    const struct
    {
        const char* text;
        const char* cleaned;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"a\r\nb", "a\nb"},
        {"a\n\nb", "a\n \nb"},
        {"a\n\n\nb", "a\n \n \nb"},
        {"a\r\n\r\nb", "a\n \nb"},
        {"a\nb\n\n", "a\nb"},
        {"\n\n", ""},
        {"\r\r\n", "\r"},
        {"a\rb", "a\rb"},
        {"\n\na", "\n \na"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Qz::removeReturns(c.text), c.cleaned) << c.text;
}

} // namespace
