#ifndef NDI_TEST_NDIGLFIXTURE_H
#define NDI_TEST_NDIGLFIXTURE_H

// The NDI device on a headless OpenGL context, with frame-buffer objects the
// tests clear to known pixels and the host's view to bind to.

#include "NDIPluginFixture.h"

#include <ZolGLF/GL.h>
#include <ZolGLF/GLFBO.h>
#include <ZolTest/HeadlessGL.h>
#include <ZolTest/HostGLDevice.h>

#include <array>
#include <cstdint>
#include <memory>

// 720p 23.98 Hz, the smallest format offered.
const size_t frameWidth = 1280;
const size_t frameHeight = 720;

class NDIGLTest : public NDIPluginTest
{
  protected:
    void SetUp() override
    {
        NDIPluginTest::SetUp();
        m_host = std::make_unique<ZolTest::HostGLDevice>(frameWidth, frameHeight);
    }

    void TearDown() override
    {
        if (device->isOpen()) device->close();
        m_frames.clear();
        m_host.reset();
        NDIPluginTest::TearDown();
    }

    // A frame-buffer object of the frame's size.
    ZolGLF::GLFBO* newFrame(GLenum internalFormat = GL_RGBA8)
    {
        m_frames.push_back(std::make_unique<ZolGLF::GLFBO>(frameWidth, frameHeight, internalFormat));
        m_frames.back()->newColorRenderBuffer();
        m_frames.back()->check();
        return m_frames.back().get();
    }

    // Clears [x, x + w) x [y, y + h), y counted from the bottom row, to 8-bit (or 10-bit) codes.
    static void clearRect(const ZolGLF::GLFBO* fbo, int x, int y, int w, int h, std::array<int, 4> codes,
                          float maxCode = 255.0f)
    {
        const float colour[4] = {codes[0] / maxCode, codes[1] / maxCode, codes[2] / maxCode, codes[3] / maxCode};
        ZolTest::clearRect(fbo, x, y, w, h, colour);
    }

    void bind() { device->bind(m_host.get()); }

    ZolTest::HeadlessGL gl;

  private:
    std::unique_ptr<ZolTest::HostGLDevice> m_host;
    std::vector<std::unique_ptr<ZolGLF::GLFBO>> m_frames;
};

#endif
