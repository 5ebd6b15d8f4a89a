// A channel layout that OpenEXR refuses to read into is an error of the read,
// not an image returned unread and marked partial.
#include "ExrFixtures.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>
#include <gtest/gtest.h>

namespace {

using ZolFB::FrameBufferIO;
using ZolTest::ExrPartSpec;

// Writes files whose sub-sampled channels cannot go into the buffer layout the plug-in chooses,
// and checks that reading them throws. A case supplies the channels and the planar3channel
// setting; the fixture loads the plug-in with default options and the test applies the setting
// before it reads. Three things must hold together: the exception carries OpenEXR's own text, no
// buffer is returned and no warning about an incomplete image is printed.
struct RefusedCase
{
    // Also becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<ZolTest::ExrChannelSpec> channels;
    bool planar3channel;
};

// googletest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// Sub-sampled channels read into one interleaved buffer: the library's frame
// buffer cannot hold them at full resolution.
const RefusedCase refusedCases[] = {
    {"FullRedSampledGreenBlueInterleaved",
     {{"B", Imf::HALF, 2, 2}, {"G", Imf::HALF, 2, 2}, {"R", Imf::HALF, 1, 1}},
     false},
    {"LumaWithHorizontallySampledChroma", {{"U", Imf::HALF, 2, 1}, {"Y", Imf::HALF, 1, 1}}, true},
};

class ExrRefusedLayout : public ::testing::TestWithParam<RefusedCase>
{
  protected:
    ExrRefusedLayout()
    {
        const ZolTest::ScopedEnv options("IOEXR_ARGS", nullptr);
        m_plugin.reset(new ZolTest::PluginLoader("fmt_exr"));
        io = m_plugin->object<FrameBufferIO>();
    }

    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PluginLoader> m_plugin;
    FrameBufferIO* io = nullptr;
};

TEST_P(ExrRefusedLayout, ReadThrowsTheLibrarysMessage)
{
    const RefusedCase& c = GetParam();
    const std::string path = dir.file("sampled.exr");
    ExrPartSpec part;
    part.channels = c.channels;
    ZolTest::writeExr(path, {part});
    io->setBoolAttribute("planar3channel", c.planar3channel);

    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    ZolTest::OwnedFrameBuffers buffers;
    const std::string message = ZolTest::messageOf<std::exception>([&] { buffers = ZolTest::readImages(*io, path); });
    // Only a fragment of the library's message is matched, enough to tell it from other failures.
    EXPECT_NE(message.find("subsampling factors"), std::string::npos) << message;
    EXPECT_TRUE(buffers.empty());
    // That warning belongs to damaged files, where reading goes on; a refused layout must not take
    // that path.
    EXPECT_EQ(errors.text().find("incomplete image"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExrRefusedLayout, ::testing::ValuesIn(refusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
