/*
 * Gives tests a video device with its own off-screen frame buffer and a single data format, and a
 * helper that fills part of any frame buffer.
 */
#include "ZolTest/HostGLDevice.h"

#include <ZolGLF/GLFormats.h>

namespace ZolTest {

HostGLDevice::HostGLDevice(size_t width, size_t height, unsigned capabilities, InternalDataFormat format)
    : GLVideoDevice(nullptr, "Host View", capabilities), m_width(width), m_height(height), m_format(format),
      m_frame(width, height, ZolGLF::internalFormatFromDataFormat(format))
{
    m_frame.newColorRenderBuffer();
}

// The index is ignored: each one yields the format given at construction.
ZolApp::VideoDevice::DataFormat HostGLDevice::dataFormatAtIndex(size_t) const
{
    DataFormat f;
    f.iformat = m_format;
    f.description = "view";
    return f;
}

void clearRect(const ZolGLF::GLFBO* fbo, int x, int y, int w, int h, const float (&colour)[4])
{
    fbo->bind(GL_FRAMEBUFFER);
    // glClear ignores the viewport, so the scissor box is what confines it to the rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, it would clip later clears and drawing. The frame buffer stays bound.
    glDisable(GL_SCISSOR_TEST);
}

} // namespace ZolTest
