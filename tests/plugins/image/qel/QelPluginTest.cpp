// fmt_qel as the host loads it: its registration and its option variable.
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>

#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

using ZolFB::FrameBufferIO;

TEST(QelPlugin, RegistersTwoReadableWritableTypesWithTheCodecList)
{
    ZolTest::PluginLoader plugin("fmt_qel");
    const auto* io = plugin.object<FrameBufferIO>();
    EXPECT_EQ(io->identifier(), "IOqel");
    EXPECT_EQ(io->sortKey(), "m1");
    EXPECT_EQ(io->about(), "QEL (Plimb)");
    // Fatal because the loop below indexes both entries.
    ASSERT_EQ(io->fileTypes().size(), 2u);
    // Vectors compare element by element, so the order of the codecs counts as well as their names
    // and labels.
    const FrameBufferIO::StringPairVector codecs = {{"text", "Text (no compression, huge file)"},
                                                    {"raw", "Raw (no compression)"},
                                                    {"zip", "ZIP compression"}};
    const char* extensions[] = {"qel", "iqel"};
    for (size_t i = 0; i < 2; ++i)
    {
        const FrameBufferIO::FileType& type = io->fileTypes()[i];
        EXPECT_EQ(type.extension, extensions[i]);
        EXPECT_EQ(type.description, "QEL Image");
        EXPECT_EQ(type.capabilities, 524u);
        EXPECT_EQ(type.codecs, codecs);
    }
}

TEST(QelPlugin, TakesTheIOSettingsFromItsVariableAndKeepsTheDefaultsOnAnError)
{
    struct Case
    {
        const char* value;
        int method, size, maxAsync;
        std::string output;
    };
    // In the last case --ioMethod 2 is valid and comes before the unknown option, yet method 0 is
    // expected: one bad option discards the whole string, not just itself. The error output then
    // has two lines, the reason and the complete value.
    const Case cases[] = {
        {nullptr, 0, 61440, 16, ""},
        {"--ioMethod 2 --ioSize 4096 --ioMaxAsync 3", 2, 4096, 3, ""},
        {"--ioMethod 2 --bogus 1", 0, 61440, 16,
         "ERROR: IOQEL_ARGS: unrecognised option '--bogus'\nERROR: IOQEL_ARGS = \"--ioMethod 2 --bogus 1\"\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // The variable and the capture must both exist before the loader, since the options are
        // read and the errors printed while the plug-in loads. Each pass loads it anew with its
        // own value.
        ZolTest::ScopedEnv variable("IOQEL_ARGS", c.value);
        ZolTest::CapturedOutput output;
        ZolTest::PluginLoader plugin("fmt_qel");
        // Compared in full, so the first two cases also require that loading prints nothing.
        EXPECT_EQ(output.text(), c.output);
        const auto* io = plugin.object<FrameBufferIO>();
        EXPECT_EQ(io->getIntAttribute("ioMethod"), c.method);
        EXPECT_EQ(io->getIntAttribute("ioSize"), c.size);
        EXPECT_EQ(io->getIntAttribute("ioMaxAsync"), c.maxAsync);
    }
}
