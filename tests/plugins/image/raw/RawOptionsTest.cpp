// IORAW_ARGS and registration.
#include "RawFixtures.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/ScopedEnv.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

using RawTest::Dng;
using RawTest::RawPlugin;

TEST(RawOptions, RegistrationFollowsBruteForce)
{
    // 65540 is 65536 + 4: brute force adds one bit to the usual 4, and an explicit 0 matches the
    // unset variable.
    const std::pair<const char*, unsigned int> cases[] = {
        {nullptr, 4u},
        {"--bruteForce 1", 65540u},
        {"--bruteForce 0", 4u},
    };
    for (const auto& [args, capabilities] : cases)
    {
        SCOPED_TRACE(args ? args : "(unset)");
        // Has to precede RawPlugin, because the registration depends on the options found at
        // loading.
        ZolTest::ScopedEnv env("IORAW_ARGS", args);
        RawPlugin p;
        EXPECT_EQ(p.io->identifier(), "IOraw");
        EXPECT_EQ(p.io->sortKey(), "n");
        // rfind with position 0 tests for a prefix, so the text after the version may vary.
        EXPECT_EQ(p.io->about().rfind("RAW (LibRaw: 0.20.2", 0), 0u) << p.io->about();
        const auto& types = p.io->fileTypes();
        // Fatal because front(), back() and index 7 are used below.
        ASSERT_EQ(types.size(), 26u);
        EXPECT_EQ(types.front().extension, "arw");
        EXPECT_EQ(types[7].description, "Digital NeGative");
        EXPECT_EQ(types.back().extension, "rmf");
        for (const auto& t : types)
        {
            EXPECT_EQ(t.capabilities, capabilities) << t.extension;
            EXPECT_TRUE(t.codecs.empty());
        }
    }
}

TEST(RawOptions, ABadValueKeepsEveryDefault)
{
    // The scale is valid but "true" is not accepted for bruteForce, and one bad value discards the
    // whole string.
    ZolTest::ScopedEnv env("IORAW_ARGS", "--scale 2 --bruteForce true");
    ZolTest::CapturedOutput out;
    RawPlugin p;
    const std::string text = out.text();
    EXPECT_NE(text.find("ERROR: IORAW_ARGS: "), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: IORAW_ARGS = \"--scale 2 --bruteForce true\"\n"), std::string::npos) << text;
    EXPECT_EQ(p.io->fileTypes().front().capabilities, 4u);

    // A red multiplier of 3.1 gives a scale of 1.0 by default. Reading 2.0 here would mean that
    // --scale survived the error.
    const Dng dng = RawTest::smallLinearDng({1 / 3.1, 1.0, 1.0});
    EXPECT_EQ(p.read(p.dng("default.dng", dng))->attributeValue<float>(ZolFB::ColorSpace::LinearScale()), 1.0f);
}

TEST(RawOptions, AGivenScaleIsUsedForEveryImage)
{
    ZolTest::ScopedEnv env("IORAW_ARGS", "--threads 8 --scale 2");
    RawPlugin p;
    // Without the option this neutral would give a scale of 2.3, so 2.0 shows that the given value
    // replaces the derived one.
    const Dng dng = RawTest::smallLinearDng({1 / 2.3, 1.0, 1.0});
    EXPECT_EQ(p.read(p.dng("scaled.dng", dng))->attributeValue<float>(ZolFB::ColorSpace::LinearScale()), 2.0f);
}
