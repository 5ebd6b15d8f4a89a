#ifndef AJA_TEST_AJAFRAMEPATH_H
#define AJA_TEST_AJAFRAMEPATH_H

// An opened device on a scripted board with a headless OpenGL context: the
// host's view to bind to, frame-buffer objects to render into and what the
// board played out.

#include "AjaBoards.h"

#include <ZolGLF/GL.h>
#include <ZolGLF/GLBindableVideoDevice.h>
#include <ZolGLF/GLFBO.h>
#include <ZolGLF/GLFormats.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/HeadlessGL.h>
#include <ZolTest/HostGLDevice.h>
#include <ZolTest/ScopedEnv.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace AjaTest {

// Polls `done` every millisecond for up to ten seconds.
inline bool eventually(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The frames channel `channel` of board 0 played, each once (repeats left out).
inline std::vector<std::shared_ptr<const NTV2Script::BoardFrame>> playedFrames(size_t channel = 0)
{
    std::vector<std::shared_ptr<const NTV2Script::BoardFrame>> frames;
    for (const NTV2Script::PlayedFrame& played : NTV2Script::played(0, channel))
        if (!played.repeat) frames.push_back(played.frame);
    return frames;
}

// Frames board 0's channel took: waiting in its block or played.
inline size_t framesTaken(size_t channel = 0)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    const NTV2Script::ChannelState& state = NTV2Script::board(0).channels.at(channel);
    size_t taken = state.queued.size();
    for (const NTV2Script::PlayedFrame& played : state.played)
        if (!played.repeat) ++taken;
    return taken;
}

// The tags (first bytes) of the frames board 0's channel played, in order.
inline std::vector<int> playedTags(size_t channel = 0)
{
    std::vector<int> tags;
    for (const auto& frame : playedFrames(channel)) tags.push_back(frame->video.empty() ? -1 : frame->video[0]);
    return tags;
}

inline size_t callCount(const std::string& name)
{
    return NTV2Script::callsNamed(0, name).size();
}

inline NTV2AutoCirculateState boardState(size_t channel = 0)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    return NTV2Script::board(0).channels.at(channel).autoCirculate;
}

class FramePath
{
  public:
    using Prepare = std::function<void(ZolGLF::GLBindableVideoDevice*)>;

    // `prepare` sets the device up further before it is opened.
    FramePath(const std::string& video, const std::string& data, const std::vector<std::string>& args,
              const std::function<void(NTV2Script::Board&)>& adjust = {}, const Prepare& prepare = {})
        : m_allFormats("ZOL_AJA_ALL_FORMATS", ""), aja(boards(adjust), 0)
    {
        device = static_cast<ZolGLF::GLBindableVideoDevice*>(aja.device());
        device->setVideoFormat(videoFormatIndex(device, video));
        device->setDataFormat(dataFormatIndex(device, data));
        if (prepare) prepare(device);
        {
            ZolTest::CapturedOutput quiet;
            device->open(args);
        }
        width = int(device->width());
        height = int(device->height());
        internalFormat = ZolGLF::internalFormatFromDataFormat(
            device->dataFormatAtIndex(device->currentDataFormat()).iformat);
        m_host = std::make_unique<ZolTest::HostGLDevice>(size_t(width), size_t(height));
    }

    ~FramePath()
    {
        if (device->isOpen()) device->close();
        m_frames.clear();
        m_host.reset();
    }

    void bind() { device->bind(m_host.get()); }

    // A frame of the device's size in the data format's OpenGL format.
    ZolGLF::GLFBO* newFrame()
    {
        m_frames.push_back(std::make_unique<ZolGLF::GLFBO>(size_t(width), size_t(height), internalFormat));
        m_frames.back()->newColorRenderBuffer();
        m_frames.back()->check();
        return m_frames.back().get();
    }

    // Clears columns [x, x + w) of every row to the given codes out of maxCode.
    static void fillColumns(const ZolGLF::GLFBO* fbo, int x, int w, const std::array<int, 4>& codes, float maxCode)
    {
        fbo->bind(GL_FRAMEBUFFER);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, 0, w, GLsizei(fbo->height()));
        glClearColor(codes[0] / maxCode, codes[1] / maxCode, codes[2] / maxCode, codes[3] / maxCode);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glFinish();
    }

    // A frame whose first byte (8-bit RGB formats) is `tag`.
    ZolGLF::GLFBO* tagged(int tag)
    {
        ZolGLF::GLFBO* frame = newFrame();
        fillColumns(frame, 0, width, {tag, 0, 0, 255}, 255.0f);
        return frame;
    }

  private:
    static std::vector<NTV2Script::Board> boards(const std::function<void(NTV2Script::Board&)>& adjust)
    {
        NTV2Script::Board b = board("Kona", 7);
        if (adjust) adjust(b);
        return {b};
    }

    ZolTest::ScopedEnv m_allFormats;

  public:
    LoadedAja aja;
    ZolTest::HeadlessGL gl;
    ZolGLF::GLBindableVideoDevice* device = nullptr;
    int width = 0;
    int height = 0;
    GLenum internalFormat = GL_RGBA8;

  private:
    std::unique_ptr<ZolTest::HostGLDevice> m_host;
    std::vector<std::unique_ptr<ZolGLF::GLFBO>> m_frames;
};

} // namespace AjaTest

#endif
