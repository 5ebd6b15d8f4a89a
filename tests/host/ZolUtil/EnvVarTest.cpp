/*
 * Checks how environment text becomes a typed value, what is printed when it cannot, and how long
 * variables stay in the process-wide registry. The helper readAs prepares the environment, builds
 * a variable and returns its value, so each case starts from a fresh variable.
 */
#include <ZolUtil/EnvVar.h>

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/ScopedEnv.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>

using ZolUtil::EnvVarRegistryImp;
using ZolUtil::RegEnvVar;

namespace {

// Constructs the variable with the environment holding `text` (null: unset).
template <typename T>
T readAs(const char* text, const T& defaultValue, std::string* warning = nullptr)
{
    const char* name = "ZOLUTIL_TEST_VARIABLE";
    const ZolTest::ScopedEnv environment(name, text);
    // Capturing has to begin before the variable is constructed, because the warning is printed by
    // the constructor and collected right after it.
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const RegEnvVar<T> variable(name, defaultValue);
    const std::string printed = errors.text();
    if (warning) *warning = printed;
    // Being set depends only on presence: empty or unreadable text still counts, even when the
    // value falls back to the default.
    EXPECT_EQ(variable.isSet(), text != nullptr);
    return variable.value();
}

} // namespace

TEST(EnvVar, BoolText)
{
    // Only "0", "false" and "FALSE" read as false here; other text, even "False", "no" or an empty
    // string, reads as true. For set variables the default is the opposite of the expected value,
    // so falling back to it would fail.
    const struct { const char* text; bool defaultValue; bool expected; } cases[] = {
        {nullptr, false, false}, {nullptr, true, true}, {"0", true, false}, {"false", true, false},
        {"FALSE", true, false}, {"False", false, true}, {"1", false, true}, {"", false, true},
        {"no", false, true}, {"00", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAs<bool>(c.text, c.defaultValue), c.expected) << (c.text ? c.text : "unset");
}

TEST(EnvVar, NumbersAndText)
{
    std::string warning;
    EXPECT_EQ(readAs<int>("42", 1), 42);
    EXPECT_EQ(readAs<int>("-7", 1), -7);
    EXPECT_EQ(readAs<int>(nullptr, 5), 5);
    EXPECT_EQ(readAs<double>("2.5", 1.0), 2.5);
    EXPECT_EQ(readAs<std::string>("profile one", std::string("x")), "profile one");
    EXPECT_EQ(readAs<std::string>("", std::string("x")), "");
    EXPECT_EQ(readAs<std::string>(nullptr, std::string("x")), "x");

    // Trailing letters, no digits, and a number above the 32-bit limit of 2147483647 each give the
    // default. An empty string is an error for a number, though it is a valid std::string above.
    const struct { const char* text; const char* kind; } bad[] = {
        {"12abc", "an integer"}, {"", "an integer"}, {"99999999999", "an integer"},
    };
    for (const auto& b : bad)
    {
        EXPECT_EQ(readAs<int>(b.text, 3, &warning), 3) << b.text;
        EXPECT_EQ(warning, std::string("WARNING: environment variable ZOLUTIL_TEST_VARIABLE: \"") + b.text +
                               "\" is not " + b.kind + "; using the default\n");
    }
    // 1e999 is well formed but exceeds the largest double, about 1.8e308, and is handled like
    // unreadable text.
    EXPECT_EQ(readAs<double>("1e999", 0.5, &warning), 0.5);
    EXPECT_EQ(warning, "WARNING: environment variable ZOLUTIL_TEST_VARIABLE: \"1e999\" is not a number; using the default\n");
}

TEST(EnvVar, RegistryListsVariablesUntilTheyGo)
{
    EnvVarRegistryImp* registry = EnvVarRegistryImp::getInstance();
    EXPECT_EQ(registry, EnvVarRegistryImp::getInstance());
    // Counts are taken relative to this one, since other variables in the process may already be
    // registered.
    const std::size_t before = registry->variables().size();
    {
        const ZolTest::ScopedEnv environment("ZOLUTIL_TEST_PROFILE", "studio");
        const RegEnvVar<std::string> profile("ZOLUTIL_TEST_PROFILE", "");
        RegEnvVar<bool> skipped("ZOLUTIL_TEST_SKIPPED", false);
        registry->add(const_cast<RegEnvVar<std::string>*>(&profile));
        registry->add(skipped);
        // Adding the same variable again, by reference or by pointer, must not list it twice: the
        // total grows by two.
        registry->add(&skipped);
        const auto variables = registry->variables();
        ASSERT_EQ(variables.size(), before + 2);
        EXPECT_EQ(variables[before]->name(), "ZOLUTIL_TEST_PROFILE");
        EXPECT_EQ(variables[before]->valueAsString(), "studio");
        EXPECT_EQ(variables[before]->defaultAsString(), "");
        EXPECT_EQ(variables[before + 1]->valueAsString(), "false");
    }
    // Both variables were destroyed at the closing brace, and that alone must take them off the
    // list, or it would keep dangling pointers.
    EXPECT_EQ(registry->variables().size(), before);
}
