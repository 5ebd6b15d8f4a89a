// The option variables of the film-scan plug-ins (IODPX_ARGS, IOCIN_ARGS), read
// by their shared `create`: format, chromaticities and the three I/O settings,
// every one kept at its default when the text does not parse.
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>

#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

#include <string>

TEST(FilmScanPluginOptions, SetTheObjectOrKeepTheDefaults)
{
    const struct
    {
        const char* plugin;
        const char* variable;
    } plugins[] = {{"fmt_dpx", "IODPX_ARGS"}, {"fmt_cineon", "IOCIN_ARGS"}};
    // An unset variable leaves RGBA8, while the unknown name FOO still parses and gives RGB8. In
    // the last case the second option fails to parse, so the valid RGB16 before it is dropped as
    // well and the format stays RGBA8.
    const struct
    {
        const char* args;
        const char* format;
        bool chromaticities;
        int ioMethod;
        int ioSize;
        bool errorPrinted;
    } cases[] = {
        {nullptr, "RGBA8", false, 0, 61440, false},
        {"--format RGB10", "RGB10_A2", false, 0, 61440, false},
        {"--format FOO", "RGB8", false, 0, 61440, false},
        {"--format rgb8", "RGB8", false, 0, 61440, false}, // names are case-sensitive
        {"--format RGB16_PLANAR --useChromaticities 1 --ioMethod 2 --ioSize 4096", "RGB16_PLANAR", true, 2, 4096,
         false},
        {"--format RGB16 --useChromaticities=yes", "RGBA8", false, 0, 61440, true},
    };
    for (const auto& p : plugins)
        for (const auto& c : cases)
        {
            const std::string label = std::string(p.plugin) + " " + (c.args ? c.args : "(unset)");
            // The variable must be set and the capture started before the plug-in is loaded,
            // because the options are read, and errors printed, while its object is created.
            const ZolTest::ScopedEnv options(p.variable, c.args);
            ZolTest::CapturedOutput output;
            const ZolTest::PluginLoader loader(p.plugin);
            const std::string printed = output.text();
            const auto* io = loader.object<ZolFB::FrameBufferIO>();
            EXPECT_EQ(io->getStringAttribute("format"), c.format) << label;
            EXPECT_EQ(io->getBoolAttribute("useChromaticies"), c.chromaticities) << label;
            EXPECT_EQ(io->getIntAttribute("ioMethod"), c.ioMethod) << label;
            EXPECT_EQ(io->getIntAttribute("ioSize"), c.ioSize) << label;
            // No case sets this one, so it has to stay at 16 throughout.
            EXPECT_EQ(io->getIntAttribute("ioMaxAsync"), 16) << label;
            if (!c.errorPrinted)
            {
                EXPECT_EQ(printed, "") << label;
                continue;
            }
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(printed.rfind("ERROR: " + std::string(p.variable) + ": ", 0), 0u) << label << ": " << printed;
            // The second error line quotes the whole option text. It is built from c.args, so a
            // case that expects an error needs non-null arguments.
            EXPECT_NE(printed.find("\nERROR: " + std::string(p.variable) + " = \"" + c.args + "\"\n"), std::string::npos)
                << label << ": " << printed;
        }
}
