// fmt_qel and the qel module read each other's files: the module checks what
// the plug-in writes (inspect_image.py), the plug-in reads what a script
// writes with the module (write_image.py).
#include "QelFrameBuffers.h"

#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

using ZolFB::FrameBuffer;
using ZolFB::FrameBufferIO;

namespace {

// Runs the script with the configured interpreter and returns what run() reports, which the tests
// compare with 0. The 2>&1 joins stderr to output, so a Python traceback appears in the failure
// message.
int runScript(const std::string& script, const std::string& file, std::string& output)
{
    return ZolTest::run(std::string(QEL_PYTHON) + " " + QEL_IMAGE_TEST_DIR + "/" + script + " " + file + " 2>&1",
                        &output);
}

} // namespace

TEST(QelPython, TheModuleSeesTheImagesThePluginWrites)
{
    ZolTest::PluginLoader plugin("fmt_qel");
    ZolTest::TempDir dir;
    std::unique_ptr<FrameBuffer> first = QelImageTest::interleavedRGBA16(3, 2);
    // Same size and same fixed seed, so both images hold identical pixels.
    std::unique_ptr<FrameBuffer> second = QelImageTest::interleavedRGBA16(3, 2);
    const std::string path = dir.file("two.qel");
    plugin.object<FrameBufferIO>()->writeImages({first.get(), second.get()}, path, {});
    std::string output;
    EXPECT_EQ(runScript("inspect_image.py", path, output), 0) << output;
    // An exact match: a stray warning on stderr would fail it too.
    EXPECT_EQ(output, "INFO: two 16-bit RGBA images\n");
}

TEST(QelPython, ThePluginReadsAnImageAScriptWrote)
{
    ZolTest::PluginLoader plugin("fmt_qel");
    ZolTest::TempDir dir;
    const std::string path = dir.file("script.qel");
    std::string output;
    // Fatal because without the script's success there is no file to read.
    ASSERT_EQ(runScript("write_image.py", path, output), 0) << output;

    ZolTest::OwnedFrameBuffers read = ZolTest::readImages(*plugin.object<FrameBufferIO>(), path);
    ASSERT_EQ(read.size(), 1u);
    const FrameBuffer& fb = *read[0];
    // These fatal checks guard the pixel loop, which reads 4 * 3 * 3 = 36 bytes from one
    // interleaved plane.
    ASSERT_EQ(fb.width(), 4);
    ASSERT_EQ(fb.height(), 3);
    ASSERT_EQ(fb.dataType(), FrameBuffer::UCHAR);
    EXPECT_EQ(fb.channelNames(), (std::vector<std::string>{"R", "G", "B"}));
    EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
    // Byte 1 is 5 and byte 35 is 175, so the values stay below 256 for this size and are all
    // different.
    for (int i = 0; i < 36; ++i) EXPECT_EQ(fb.pixels()[i], i * 5 % 256) << i;
    // The 4 x 3 image at offset (1, 2) lies inside the 8 x 6 window.
    EXPECT_EQ(fb.uncropWidth(), 8);
    EXPECT_EQ(fb.uncropHeight(), 6);
    EXPECT_EQ(fb.uncropX(), 1);
    EXPECT_EQ(fb.uncropY(), 2);
    EXPECT_EQ(fb.attributeValue<std::string>("Software"), "python");
    EXPECT_EQ(fb.attributeValue<int>("Take"), 7);
}
