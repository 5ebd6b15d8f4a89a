#ifndef ZOLGLF_GLBINDABLEVIDEODEVICE_H
#define ZOLGLF_GLBINDABLEVIDEODEVICE_H

#include <ZolApp/VideoDevice.h>

namespace ZolGLF {

class GLFBO;
class GLVideoDevice;

// The base of every output device: fed from OpenGL, bound to the host's
// drawable and handed one frame-buffer object per frame.
class GLBindableVideoDevice : public ZolApp::VideoDevice
{
  public:
    GLBindableVideoDevice(ZolApp::VideoModule* module, const std::string& name, unsigned capabilities);
    ~GLBindableVideoDevice() override;

    bool willBlockOnTransfer() const override;
    Resolution resolution() const override;
    Offset offset() const override;
    Timing timing() const override;
    VideoFormat format() const override;
    void open(const std::vector<std::string>& args) override;
    // Derived devices call it from their own close.
    void close() override;
    bool isOpen() const override;

    // Releases what bind set up.
    virtual void unbind() const;
    // On the host's OpenGL thread, with glDevice's context current: sets up the read-back.
    virtual void bind(const GLVideoDevice* glDevice) const;
    // Outputs one frame read from the object.
    virtual void transfer(const GLFBO* fbo) const;
    virtual void bind2(const GLVideoDevice* left, const GLVideoDevice* right) const;
    virtual void transfer2(const GLFBO* left, const GLFBO* right) const;
    // Whether a transfer may be issued now.
    virtual bool readyForTransfer() const;
};

} // namespace ZolGLF

#endif
