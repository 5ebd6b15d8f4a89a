#ifndef ZOL_TEST_HOSTGLDEVICE_H
#define ZOL_TEST_HOSTGLDEVICE_H

#include <ZolGLF/GLFBO.h>
#include <ZolGLF/GLVideoDevice.h>

namespace ZolTest {

// The host's own view as an output device's bind sees it: an OpenGL drawable
// of a given size whose frame buffer is an object of its own in the current
// context (there is no window here). Made, used and destroyed with its
// context current.
class HostGLDevice : public ZolGLF::GLVideoDevice
{
  public:
    HostGLDevice(size_t width, size_t height, unsigned capabilities = 0,
                 InternalDataFormat format = ZolApp::VideoDevice::RGBA8);

    size_t width() const override { return m_width; }
    size_t height() const override { return m_height; }
    DataFormat dataFormatAtIndex(size_t index) const override;
    // The name of the view's frame-buffer object.
    unsigned fboID() const override { return m_frame.fboID(); }
    // Binds the view's frame buffer for drawing.
    void bind() const override { m_frame.bind(GL_FRAMEBUFFER); }

  private:
    size_t m_width, m_height;
    InternalDataFormat m_format;
    ZolGLF::GLFBO m_frame;
};

// Clears the pixel rectangle [x, x + w) x [y, y + h) of fbo, y counted from
// the bottom row, to the colour (components from 0 to 1).
void clearRect(const ZolGLF::GLFBO* fbo, int x, int y, int w, int h, const float (&colour)[4]);

} // namespace ZolTest

#endif
