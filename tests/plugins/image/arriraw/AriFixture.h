#ifndef ARI_TEST_FIXTURE_H
#define ARI_TEST_FIXTURE_H

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/LoadedImagePlugin.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// fmt_arriraw as the host loads it, with the SDK stand-in's call log and
// frames made by ari_frame.py in a scratch folder.
class AriFixture : public ::testing::Test
{
  protected:
    // IOARI_ARGS is `args` (null: unset) while the plug-in is created.
    void load(const char* args = nullptr) { m_plugin = std::make_unique<ZolTest::LoadedImagePlugin>("fmt_arriraw", "IOARI_ARGS", args); }
    ZolFB::FrameBufferIO& io() { return *m_plugin->io; }
    ZolTest::LoadedImagePlugin& plugin() { return *m_plugin; }

    // A frame made with "ari_frame.py" and `options`.
    std::string frame(const std::string& name, const std::string& options = "");
    std::unique_ptr<ZolFB::FrameBuffer> read(const std::string& path) { return m_plugin->read(path); }
    // The stand-in's calls so far, one per line.
    std::string calls() const;

    ZolTest::TempDir dir;

  private:
    std::string m_log = dir.file("calls.log");
    ZolTest::ScopedEnv m_logVariable{"ARRIRAWSDK_CALL_LOG", m_log.c_str()};
    std::unique_ptr<ZolTest::LoadedImagePlugin> m_plugin;
};

// The stand-in's level of sample (x, y) of channel c in a frame numbered `frame`.
unsigned standInLevel(int x, int y, int c, unsigned frame = 0);

using ZolTest::attributeText;
using ZolTest::noAttribute;

#endif
