#include <ZolPlugin/Options.h>
#include <ZolTest/ScopedEnv.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace po = boost::program_options;

namespace {

struct Parsed
{
    int first = 1;
    int second = 7;
    bool parsed = false;
    std::string printed;
};

Parsed parse(const char* value)
{
    Parsed p;
    const ZolTest::ScopedEnv variable("ZOLTEST_ARGS", value);
    po::options_description options("");
    options.add_options()("first", po::value<int>(&p.first)->default_value(p.first), "First")(
        "second", po::value<int>(&p.second)->default_value(p.second), "Second");
    std::ostringstream out;
    p.parsed = ZolPlugin::parseOptionsVariable("ZOLTEST_ARGS", options, out);
    p.printed = out.str();
    return p;
}

} // namespace

TEST(PluginOptions, ParsesOrKeepsDefaults)
{
    const struct
    {
        const char* value;
        int first, second;
        bool errorPrinted;
    } cases[] = {
        {nullptr, 1, 7, false},
        {"", 1, 7, false},
        {"--first 3", 3, 7, false},
        {"--first=4  --second 5", 4, 5, false},  // double blank: an empty word, dropped
        {"stray --second 9", 1, 9, false},       // a word without dashes is dropped
        {"--first=yes --second 9", 1, 7, true},  // bad value: nothing applied
        {"--gamma 2", 1, 7, true},               // unknown option
        {"--first\t3", 1, 7, true},              // tabs do not split
    };
    for (const auto& c : cases)
    {
        const Parsed p = parse(c.value);
        const std::string label = c.value ? c.value : "(unset)";
        EXPECT_EQ(p.first, c.first) << label;
        EXPECT_EQ(p.second, c.second) << label;
        EXPECT_EQ(!p.printed.empty(), c.errorPrinted) << label << ": " << p.printed;
    }
}

TEST(PluginOptions, ErrorLinesNameTheVariableAndValue)
{
    const Parsed p = parse("--gamma 2");
    const std::string expectedTail = "ERROR: ZOLTEST_ARGS = \"--gamma 2\"\n";
    EXPECT_EQ(p.printed.rfind("ERROR: ZOLTEST_ARGS: ", 0), 0u) << p.printed;
    ASSERT_GE(p.printed.size(), expectedTail.size());
    EXPECT_EQ(p.printed.substr(p.printed.size() - expectedTail.size()), expectedTail);
    EXPECT_EQ(std::count(p.printed.begin(), p.printed.end(), '\n'), 2);
}

// The parser fills placeholders such as %value% with the words given and
// repeats until none is left: words holding one must still give their error.
TEST(PluginOptions, WordsHoldingPlaceholdersStillGiveTheirError)
{
    const struct
    {
        const char* value;
        const char* shown;
    } cases[] = {
        {"--first=5%value%", "'5%25value%25'"},
        {"--%canonical_option%", "'--%25canonical_option%25'"},
        {"--second=%option%x", "'%25option%25x'"},
    };
    for (const auto& c : cases)
    {
        const Parsed p = parse(c.value);
        EXPECT_FALSE(p.parsed) << c.value;
        EXPECT_NE(p.printed.find(c.shown), std::string::npos) << p.printed;
        EXPECT_EQ(p.first, 1) << c.value;
    }
}
