#ifndef R3D_TEST_FIXTURE_H
#define R3D_TEST_FIXTURE_H

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieReader.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// mov_r3d as the host loads it (create, the plug-in path, init), with the SDK
// stand-in's call log in a scratch folder and clips made there by r3d_clip.py.
class R3DFixture : public ::testing::Test
{
  protected:
    // MOVIER3D_ARGS is `args` (null: unset) during init; `pluginPath` is what
    // the host stores before init (default: the built plug-in's path).
    void load(const char* args = nullptr, const std::string* pluginPath = nullptr);
    ZolMovie::MovieIO& io() { return *m_io; }

    // A clip made with "r3d_clip.py clip" and `options`.
    std::string clip(const std::string& name, const std::string& options);
    // The rows the stand-in decodes, from "r3d_clip.py pixels" and `options`.
    std::string expectedPixels(const std::string& options);

    // A new reader of the plug-in, opened on `path`.
    std::unique_ptr<ZolMovie::MovieReader> open(const std::string& path);
    std::unique_ptr<ZolFB::FrameBuffer> frame(ZolMovie::MovieReader& reader, int number);
    // The stand-in's calls so far, one per line.
    std::string calls() const;

    ZolTest::TempDir dir;

  private:
    std::string m_log = dir.file("calls.log");
    ZolTest::ScopedEnv m_logVariable{"R3DSDK_CALL_LOG", m_log.c_str()};
    std::unique_ptr<ZolTest::PluginLoader> m_loader;
    ZolMovie::MovieIO* m_io = nullptr;
};

// Every plane's rows without their padding, planes one after the other.
std::string decodedBytes(const ZolFB::FrameBuffer& fb);

using ZolTest::attributeText;
using ZolTest::noAttribute;

#endif
