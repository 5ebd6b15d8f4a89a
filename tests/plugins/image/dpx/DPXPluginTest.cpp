// Loading fmt_dpx: registration and attributes (its options are tested with
// Cineon's, in the film-scan library's tests).
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>

#include <ZolFB/StreamingFrameBufferIO.h>

#include <gtest/gtest.h>

#include <memory>

using ZolFB::FrameBufferIO;

namespace {

// fmt_dpx loaded with IODPX_ARGS set to `args` (null: unset).
std::unique_ptr<ZolTest::PluginLoader> load(const char* args)
{
    // The guard lasts until the return, so the variable is set while the plug-in loads.
    const ZolTest::ScopedEnv options("IODPX_ARGS", args);
    return std::make_unique<ZolTest::PluginLoader>("fmt_dpx");
}

} // namespace

TEST(DPXPlugin, FormatAttributeAcceptsOnlyExactNames)
{
    const auto loader = load("--format RGB10");
    FrameBufferIO* io = loader->object<FrameBufferIO>();
    io->setStringAttribute("format", "RGB10");
    // The short name is accepted, but the getter returns the full name of the format.
    EXPECT_EQ(io->getStringAttribute("format"), "RGB10_A2");
    // A name in the wrong case raises no error and leaves the earlier format in place.
    io->setStringAttribute("format", "rgb8");
    EXPECT_EQ(io->getStringAttribute("format"), "RGB10_A2");
    io->setStringAttribute("format", "RGB16");
    EXPECT_EQ(io->getStringAttribute("format"), "RGB16");
}

TEST(DPXPlugin, ChromaticityFlagHasItsOwnAttributeName)
{
    const auto loader = load(nullptr);
    FrameBufferIO* io = loader->object<FrameBufferIO>();
    // The two spellings are separate attributes: setting this one must not turn on the other,
    // checked below.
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
    // This has to stop the test on failure, since the next line takes element 0.
    ASSERT_EQ(io->fileTypes().size(), 1u);
    const FrameBufferIO::FileType& type = io->fileTypes()[0];
    EXPECT_EQ(type.extension, "dpx");
    EXPECT_EQ(type.description, "Digital Picture Exchange Image");
    EXPECT_EQ(type.capabilities, 65548u);
    EXPECT_EQ(type.codecs, (FrameBufferIO::StringPairVector{{"NONE", "uncompressed"}}));
    // The count, the two ends and index 6 pin the order of the list, so adding or moving a
    // parameter means changing these lines.
    ASSERT_EQ(type.encodeParameters.size(), 50u);
    EXPECT_EQ(type.encodeParameters.front().first, "transfer");
    // The space at the end is part of the expected text.
    EXPECT_EQ(type.encodeParameters[6].second, "ISO 8601 ASCII string: YYYY:MM:DD:hh:mm:ssTZ ");
    EXPECT_EQ(type.encodeParameters.back().first, "source/pixel_aspect_V");
    EXPECT_TRUE(type.decodeParameters.empty());
}
