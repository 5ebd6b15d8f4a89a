#ifndef ZOLGLF_GLVIDEODEVICE_H
#define ZOLGLF_GLVIDEODEVICE_H

#include <ZolApp/VideoDevice.h>

namespace ZolFB {
class FrameBuffer;
}

namespace ZolGLF {

class GLFBO;

// A device that is itself an OpenGL drawable, as the host's own view is: the
// host passes one to an output device's bind so the output device knows the
// context it works in. Each has its own text-drawing context.
class GLVideoDevice : public ZolApp::VideoDevice
{
  public:
    // Makes the device's text context (not made current); what the text
    // renderer throws leaves the constructor.
    GLVideoDevice(ZolApp::VideoModule* module, const std::string& name, unsigned capabilities);
    ~GLVideoDevice() override;

    Resolution resolution() const override;
    Offset offset() const override;
    Timing timing() const override;
    VideoFormat format() const override;
    void open(const std::vector<std::string>& args) override;
    void close() override;
    bool isOpen() const override;
    // Drops the fonts of the device's text context.
    void clearCaches() const override;

    virtual GLVideoDevice* newSharedContextWorkerDevice() const;
    // Makes the device's text context the calling thread's current one.
    virtual void makeCurrent() const;
    virtual void bind() const;
    virtual void unbind() const;
    // The object standing for the device's own frame buffer, made on first use.
    virtual GLFBO* defaultFBO();
    virtual const GLFBO* defaultFBO() const;
    // 0: the window-system frame buffer.
    virtual unsigned fboID() const;
    virtual void emptyHook() const;
    virtual bool isQuadBuffer() const;
    virtual bool sharesWith(const GLVideoDevice* other) const;
    virtual void makeCurrent(ZolFB::FrameBuffer* frameBuffer) const;
    virtual void redraw() const;
    virtual void redrawImmediately() const;

    // Replaces the text context (deleting the old one when owned) and makes it
    // current; a shared context is never deleted by the device.
    void setTextContext(void* context, bool shared);
    void* textContext() const { return m_textContext; }

  private:
    GLFBO* ownDefaultFBO() const;

    mutable GLFBO* m_defaultFBO = nullptr;
    bool m_ownsTextContext = true;
    void* m_textContext;
};

} // namespace ZolGLF

#endif
