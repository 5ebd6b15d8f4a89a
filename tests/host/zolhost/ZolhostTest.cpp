/*
 * Checks the sample plug-in in two ways: loaded straight into the test process, and through the
 * zolhost tool run as a child process. The tool tests write a small ZSI image into a temporary
 * directory, run a command with the plug-in path pointing at the sample folder, and judge the
 * result by exit status, captured text or the written file.
 */
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string samplePlugins = SAMPLE_PLUGIN_DIR;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeSample(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "ZSI 3 2\n";
    // 18 bytes are 3 x 2 pixels of three bytes each, with values 0, 10, up to 170, so a shifted or
    // swapped byte shows.
    for (int i = 0; i < 18; ++i) out.put(static_cast<char>(i * 10));
}

int zolhost(const std::string& arguments, std::string& output)
{
    // The error stream is merged into the captured text, which lets the failure test compare error
    // lines too.
    return ZolTest::run("ZOL_PLUGIN_PATH=" + samplePlugins + " " + ZolTest::toolPath("zolhost") + " " + arguments +
                            " 2>&1",
                        &output);
}

} // namespace

TEST(SamplePlugin, LoadsThroughDlopenRegistersItsTypeAndIsDestroyed)
{
    ZolTest::PluginLoader loader(samplePlugins + "/fmt_sample.so");
    auto* io = loader.object<ZolFB::FrameBufferIO>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->identifier(), "IOsample");
    ASSERT_NE(io->findType("ZSI", ZolFB::FrameBufferIO::ImageWrite), nullptr);
    EXPECT_EQ(io->findType("zsi", 0x100), nullptr);
}

TEST(Zolhost, InfoPrintsTheDescriptionAndAttributes)
{
    ZolTest::TempDir dir;
    writeSample(dir.file("a.zsi"));
    std::string output;
    ASSERT_EQ(zolhost("info " + dir.file("a.zsi"), output), 0) << output;
    EXPECT_NE(output.find("plug-in: IOsample"), std::string::npos) << output;
    EXPECT_NE(output.find("size: 3 x 2"), std::string::npos) << output;
    EXPECT_NE(output.find("Sample/Format = zsi"), std::string::npos) << output;
}

TEST(Zolhost, ConvertReadsWithOnePluginAndWritesWithAnother)
{
    ZolTest::TempDir dir;
    writeSample(dir.file("a.zsi"));
    std::string output;
    ASSERT_EQ(zolhost("convert " + dir.file("a.zsi") + " " + dir.file("b.zsi"), output), 0) << output;
    // The copy has to match byte for byte, header included.
    EXPECT_EQ(readFile(dir.file("b.zsi")), readFile(dir.file("a.zsi")));
}

TEST(Zolhost, FailuresAreOneErrorLine)
{
    ZolTest::TempDir dir;
    // Neither file is created. The first name gets as far as the plug-in that opens it, while the
    // second finds no reader at all.
    const struct { std::string arguments, message; } cases[] = {
        {"info " + dir.file("missing.zsi"), "ERROR: Sample: cannot open " + dir.file("missing.zsi") + "\n"},
        {"info " + dir.file("a.unknown"), "ERROR: zolhost: no plug-in reads " + dir.file("a.unknown") + "\n"},
    };
    for (const auto& c : cases)
    {
        std::string output;
        EXPECT_EQ(zolhost(c.arguments, output), 1) << c.arguments;
        EXPECT_EQ(output, c.message);
    }
    std::string output;
    // Status 2 sets an unknown command apart from a known one that failed with 1.
    EXPECT_EQ(zolhost("bogus", output), 2);
}
