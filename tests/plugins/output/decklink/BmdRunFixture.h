#ifndef BMDOUTPUT_TEST_BMDRUNFIXTURE_H
#define BMDOUTPUT_TEST_BMDRUNFIXTURE_H

// A DeckLink device played on a headless OpenGL context: frame-buffer objects
// the tests clear to known pixels, and the stand-in board's playback, held so
// that each frame period goes by when a test steps it.

#include "BmdFixture.h"

#include <ZolGLF/GLFBO.h>
#include <ZolGLF/GLBindableVideoDevice.h>
#include <ZolTest/HeadlessGL.h>
#include <ZolTest/HostGLDevice.h>
#include <ZolTest/PluginLoader.h>

#include <memory>
#include <string>
#include <vector>

class BmdRun : public BmdFixture
{
  protected:
    void TearDown() override;

    // Loads the plug-in over these boards and takes the first board's device.
    void load(const std::vector<DeckLinkStandIn::BoardScript>& boards);
    // A board with 720p 50 Hz and 59.94 Hz modes of width x height (the
    // device's video formats 0 and 1), its playback held.
    static DeckLinkStandIn::BoardScript heldBoard(long width, long height);
    // The data format of that description in the device's list.
    size_t dataFormat(const std::string& description) const;
    // Opens (quietly) and binds.
    void start(const std::vector<std::string>& args = {});
    // A frame-buffer object of the device's size.
    const ZolGLF::GLFBO* newFrame(GLenum internalFormat = GL_RGBA8);
    // The four transfers of the preroll (each asked for first), then waits for
    // the driver to start playback.
    void preroll(const ZolGLF::GLFBO* fbo);
    // Waits, at most ten seconds, until the board has been asked call "count" times.
    static bool waitForCalls(const std::string& call, size_t count);
    static size_t callCount(const std::string& call);
    // The display times of the frames scheduled so far.
    static std::vector<long> scheduledTimes();

    ZolTest::HeadlessGL gl;
    std::unique_ptr<ZolTest::PluginLoader> m_plugin;
    ZolGLF::GLBindableVideoDevice* m_device = nullptr;

  private:
    std::unique_ptr<ZolTest::HostGLDevice> m_host;
    std::vector<std::unique_ptr<ZolGLF::GLFBO>> m_frames;
};

#endif
