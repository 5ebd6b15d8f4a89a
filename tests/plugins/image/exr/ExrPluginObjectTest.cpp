// The plug-in as the host loads it: options from IOEXR_ARGS, registration,
// settings reachable as attributes.
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolFB/FrameBufferIO.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Loads the fmt_exr plug-in and checks the state of the FrameBufferIO object it hands out. The
// parameterized test sets IOEXR_ARGS first, captures what loading prints, then asks the object for
// its settings as attributes, so the order environment, capture, loader matters. The plain tests
// load the plug-in themselves and check its identity, its file types and codecs, and how attribute
// names are matched when settings change.
struct OptionCase
{
    const char* args; // null: IOEXR_ARGS unset
    bool errorLines;
    bool stripAlpha;
    int readWindow;
    bool planar3channel;
};

class ExrOptions : public ::testing::TestWithParam<OptionCase>
{
};

TEST_P(ExrOptions, ParseOrKeepDefaults)
{
    const OptionCase& c = GetParam();
    // Must come before the PluginLoader: the messages compared below are those printed while the
    // plug-in loads.
    const ZolTest::ScopedEnv options("IOEXR_ARGS", c.args);
    ZolTest::CapturedOutput output;
    ZolTest::PluginLoader plugin("fmt_exr");
    // Taken before any attribute is asked for, so only the output of loading is compared.
    const std::string printed = output.text();
    auto* io = plugin.object<ZolFB::FrameBufferIO>();
    ASSERT_NE(io, nullptr);
    if (c.errorLines)
    {
        // A search limited to position 0 is a prefix test: nothing may be printed ahead of this
        // error.
        EXPECT_EQ(printed.rfind("ERROR: IOEXR_ARGS: ", 0), 0u) << printed;
        // Building a string from args needs a non-null pointer, so a case with errorLines set must
        // give a string.
        EXPECT_NE(printed.find("\nERROR: IOEXR_ARGS = \"" + std::string(c.args) + "\"\n"), std::string::npos)
            << printed;
    }
    else
        EXPECT_EQ(printed, "");
    EXPECT_EQ(io->getBoolAttribute("stripAlpha"), c.stripAlpha);
    EXPECT_EQ(io->getIntAttribute("readWindow"), c.readWindow);
    EXPECT_EQ(io->getBoolAttribute("planar3channel"), c.planar3channel);
}

// One bad option discards the whole line: "--readWindow 0 --stripAlpha=yes" leaves readWindow at
// 3, not 0. Stray words are skipped, and a value may follow either a space or an equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExrOptions,
    ::testing::Values(OptionCase{nullptr, false, false, 3, true}, OptionCase{"", false, false, 3, true},
                      OptionCase{"--readWindow 0 --stripAlpha=1 --planar3channel 0", false, true, 0, false},
                      OptionCase{"stray --readWindow=2  word", false, false, 2, true},
                      OptionCase{"--readWindow 0 --stripAlpha=yes", true, false, 3, true},
                      OptionCase{"--gamma 2", true, false, 3, true}));

TEST(ExrPluginObject, RegistersTypesAndCompressions)
{
    ZolTest::PluginLoader plugin("fmt_exr");
    auto* io = plugin.object<ZolFB::FrameBufferIO>();
    EXPECT_EQ(io->identifier(), "IOexr");
    EXPECT_EQ(io->sortKey(), "m0");
    EXPECT_EQ(io->about(), "OpenEXR (2)");
    const char* extensions[] = {"exr", "txr", "openexr", "aces", "sxr"};
    // The loop indexes five entries, so a wrong count has to end the test here.
    ASSERT_EQ(io->fileTypes().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& type = io->fileTypes()[i];
        EXPECT_EQ(type.extension, extensions[i]);
        EXPECT_EQ(type.capabilities, 0x1186Cu);
        ASSERT_EQ(type.codecs.size(), 10u);
        EXPECT_EQ(type.codecs.front().first, "PIZ");
        EXPECT_EQ(type.codecs.back().first, "NONE");
    }
}

TEST(ExrPluginObject, SettingsAsAttributes)
{
    ZolTest::PluginLoader plugin("fmt_exr");
    auto* io = plugin.object<ZolFB::FrameBufferIO>();
    EXPECT_FALSE(io->getBoolAttribute("rgbaOnly"));
    EXPECT_TRUE(io->getBoolAttribute("inheritChannels"));
    io->setBoolAttribute("rgbaOnly", true);
    EXPECT_TRUE(io->getBoolAttribute("rgbaOnly"));
    // Names are compared exactly: others go to the base classes.
    io->setBoolAttribute("RGBAONLY", false);
    EXPECT_TRUE(io->getBoolAttribute("rgbaOnly"));
    // "inherit" is the beginning of inheritChannels, which is true; getting false shows that a
    // prefix does not match.
    EXPECT_FALSE(io->getBoolAttribute("inherit"));
    io->setIntAttribute("readWindow", 0);
    EXPECT_EQ(io->getIntAttribute("readWindow"), 0);
    EXPECT_EQ(io->getIntAttribute("ioMethod"), 1);
    EXPECT_EQ(io->getIntAttribute("ioSize"), 61440);
    EXPECT_EQ(io->getIntAttribute("ioMaxAsync"), 16);
}

} // namespace
