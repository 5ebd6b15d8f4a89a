// Loading fmt_dpx: options from IODPX_ARGS, registration and attributes.
#include <PluginLoader.h>
#include <ZolFB/StreamingFrameBufferIO.h>

#include <gtest/gtest.h>

#include <cstdlib>

using ZolFB::FrameBufferIO;

namespace {

// Loads the plug-in with IODPX_ARGS set to `args` (null: unset); `output`
// receives what create printed.
std::unique_ptr<ZolTest::PluginLoader> load(const char* args, std::string* output = nullptr)
{
    if (args)
        setenv("IODPX_ARGS", args, 1);
    else
        unsetenv("IODPX_ARGS");
    testing::internal::CaptureStdout();
    auto loader = std::make_unique<ZolTest::PluginLoader>("fmt_dpx");
    const std::string printed = testing::internal::GetCapturedStdout();
    if (output) *output = printed;
    unsetenv("IODPX_ARGS");
    return loader;
}

} // namespace

TEST(DPXPlugin, OptionsSetTheObject)
{
    struct Case
    {
        const char* args;
        const char* format;
        bool chromaticities;
        int ioMethod;
        int ioSize;
    };
    const Case cases[] = {{nullptr, "RGBA8", false, 0, 61440},
                          {"--format RGB10", "RGB10_A2", false, 0, 61440},
                          {"--format FOO", "RGB8", false, 0, 61440},
                          {"--format RGB16_PLANAR --useChromaticities 1 --ioMethod 2 --ioSize 4096", "RGB16_PLANAR",
                           true, 2, 4096}};
    for (const Case& c : cases)
    {
        std::string printed;
        const auto loader = load(c.args, &printed);
        FrameBufferIO* io = loader->object<FrameBufferIO>();
        EXPECT_EQ(printed, "") << (c.args ? c.args : "unset");
        EXPECT_EQ(io->getStringAttribute("format"), c.format);
        EXPECT_EQ(io->getBoolAttribute("useChromaticies"), c.chromaticities);
        EXPECT_EQ(io->getIntAttribute("ioMethod"), c.ioMethod);
        EXPECT_EQ(io->getIntAttribute("ioSize"), c.ioSize);
        EXPECT_EQ(io->getIntAttribute("ioMaxAsync"), 16);
    }
}

TEST(DPXPlugin, ABadOptionStringIsReportedAndTheDefaultsStay)
{
    std::string printed;
    const auto loader = load("--format RGB16 --useChromaticities=yes", &printed);
    EXPECT_EQ(printed.rfind("ERROR: IODPX_ARGS: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("\nERROR: IODPX_ARGS = \"--format RGB16 --useChromaticities=yes\"\n"), std::string::npos);
    EXPECT_EQ(loader->object<FrameBufferIO>()->getStringAttribute("format"), "RGBA8");
}

TEST(DPXPlugin, FormatAttributeAcceptsOnlyExactNames)
{
    const auto loader = load("--format RGB10");
    FrameBufferIO* io = loader->object<FrameBufferIO>();
    io->setStringAttribute("format", "RGB10");
    EXPECT_EQ(io->getStringAttribute("format"), "RGB10_A2");
    io->setStringAttribute("format", "rgb8");
    EXPECT_EQ(io->getStringAttribute("format"), "RGB10_A2");
    io->setStringAttribute("format", "RGB16");
    EXPECT_EQ(io->getStringAttribute("format"), "RGB16");
}

TEST(DPXPlugin, ChromaticityFlagHasItsOwnAttributeName)
{
    const auto loader = load(nullptr);
    FrameBufferIO* io = loader->object<FrameBufferIO>();
    io->setBoolAttribute("useChromaticies", true);
    EXPECT_TRUE(io->getBoolAttribute("useChromaticies"));
    // The base also received the call, so the option's name stays the base's.
    EXPECT_FALSE(io->getBoolAttribute("useChromaticities"));
}

TEST(DPXPlugin, RegistersTheDPXTypeWithItsWriterParameters)
{
    const auto loader = load(nullptr);
    FrameBufferIO* io = loader->object<FrameBufferIO>();
    EXPECT_EQ(io->identifier(), "IOdpx");
    EXPECT_EQ(io->sortKey(), "m5");
    EXPECT_EQ(io->about(), "DPX (Plimb)");
    ASSERT_EQ(io->fileTypes().size(), 1u);
    const FrameBufferIO::FileType& type = io->fileTypes()[0];
    EXPECT_EQ(type.extension, "dpx");
    EXPECT_EQ(type.description, "Digital Picture Exchange Image");
    EXPECT_EQ(type.capabilities, 65548u);
    EXPECT_EQ(type.codecs, (FrameBufferIO::StringPairVector{{"NONE", "uncompressed"}}));
    ASSERT_EQ(type.encodeParameters.size(), 50u);
    EXPECT_EQ(type.encodeParameters.front().first, "transfer");
    EXPECT_EQ(type.encodeParameters[6].second, "ISO 8601 ASCII string: YYYY:MM:DD:hh:mm:ssTZ ");
    EXPECT_EQ(type.encodeParameters.back().first, "source/pixel_aspect_V");
    EXPECT_TRUE(type.decodeParameters.empty());
}

TEST(DPXPlugin, DestroyIgnoresNull)
{
    const auto loader = load(nullptr);
    loader->destroy(nullptr);
}
