/*
 * Checks that a pattern has to match the whole text, how captured groups are numbered, that
 * pattern objects copy and assign independently, and that bad patterns or flags are refused at
 * construction.
 */
#include <ZolUtil/RegEx.h>

#include <ZolExc/Exception.h>

#include <gtest/gtest.h>

using ZolUtil::Match;
using ZolUtil::RegEx;

namespace {
// Group one is a name without colons and group two one of the listed codes. "a:b:f" therefore
// fails, since no split leaves a colon-free name, and "exposure:fx" fails because the x is left
// over.
const char* typedAttribute = "([^:]+):(f|i|v2i|v2f|v3i|v3f|c|s|b2i|b2f|sv|m33f|m44f)";
}

TEST(RegEx, TypedAttributeGroups)
{
    const RegEx pattern(typedAttribute, RegEx::Extended);
    const struct { const char* name; bool matches; const char* attribute; const char* code; } cases[] = {
        {"exposure:f", true, "exposure", "f"},
        {"pos:v3f", true, "pos", "v3f"},
        {"m:m44f", true, "m", "m44f"},
        {"owner:s", true, "owner", "s"},
        {"exposure", false, "", ""},
        {"exposure:x", false, "", ""},
        {"exposure:fx", false, "", ""},
        {":f", false, "", ""},
        {"a:b:f", false, "", ""},
    };
    for (const auto& c : cases)
    {
        Match match;
        ASSERT_EQ(pattern.matches(c.name, match), c.matches) << c.name;
        EXPECT_EQ(pattern.matches(c.name), c.matches) << c.name;
        if (!c.matches) continue;
        // Counts the parenthesised groups only, and subStr(0) is the first group, not the whole
        // match.
        EXPECT_EQ(match.numSubStrs(), 2u);
        EXPECT_EQ(match.subStr(0), c.attribute);
        EXPECT_EQ(match.subStr(1), c.code);
    }
}

TEST(RegEx, DefaultMatchesNothingAndAssignmentReplaces)
{
    // A default-constructed pattern does not even match the empty string.
    RegEx pattern;
    EXPECT_FALSE(pattern.matches(""));
    EXPECT_FALSE(pattern.matches("EXR/view"));
    pattern = RegEx("EXR/.*", 1);
    EXPECT_TRUE(pattern.matches("EXR/view"));
    EXPECT_FALSE(pattern.matches("src/EXR/view"));
    // Taken before the reassignment below, so it shows that a copy keeps its own working pattern.
    const RegEx copy = pattern;
    pattern = RegEx();
    EXPECT_TRUE(copy.matches("EXR/owner"));
    EXPECT_FALSE(pattern.matches("EXR/owner"));
}

TEST(RegEx, UnmatchedOptionalGroupIsEmptyAndMissingGroupThrows)
{
    Match match;
    ASSERT_TRUE(RegEx("(a)(b)?").matches("a", match));
    // Index 1 is the optional (b), which exists but took no part in the match; index 2 is past the
    // last group and throws.
    EXPECT_EQ(match.subStr(1), "");
    EXPECT_THROW(match.subStr(2), ZolExc::Exception);
}

TEST(RegEx, BadPatternOrFlagsThrowNamingThePattern)
{
    for (const char* bad : {"(unclosed", "[z-a]", "*"})
    {
        try
        {
            RegEx pattern(bad, 1);
            ADD_FAILURE() << bad;
        }
        catch (const ZolExc::Exception& e)
        {
            // rfind from position 0 compares the beginning only, leaving the reason after the
            // colon open because its wording belongs to the regex library.
            EXPECT_EQ(std::string(e.what()).rfind(std::string("RegEx: invalid pattern \"") + bad + "\": ", 0), 0u)
                << e.what();
        }
    }
    EXPECT_THROW(RegEx("a", 4), ZolExc::Exception);
}
