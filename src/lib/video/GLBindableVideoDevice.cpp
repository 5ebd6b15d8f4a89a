/*
 * Gives a bindable video device fixed default behaviour: it reports itself open and ready, and
 * opening, closing, binding and transferring do nothing. Resolution and format are built anew on
 * each call from the device's own width and height, while offset and timing are
 * default-constructed.
 */
#include "ZolGLF/GLBindableVideoDevice.h"

#include "DrawableFormat.h"

namespace ZolGLF {

GLBindableVideoDevice::GLBindableVideoDevice(ZolApp::VideoModule* module, const std::string& name,
                                             unsigned capabilities)
    : VideoDevice(module, name, capabilities)
{
}

GLBindableVideoDevice::~GLBindableVideoDevice() = default;

bool GLBindableVideoDevice::willBlockOnTransfer() const { return false; }
ZolApp::VideoDevice::Resolution GLBindableVideoDevice::resolution() const { return drawableResolution(*this); }
ZolApp::VideoDevice::Offset GLBindableVideoDevice::offset() const { return Offset(); }
ZolApp::VideoDevice::Timing GLBindableVideoDevice::timing() const { return Timing(); }
ZolApp::VideoDevice::VideoFormat GLBindableVideoDevice::format() const { return drawableFormat(*this); }
void GLBindableVideoDevice::open(const std::vector<std::string>&) {}
void GLBindableVideoDevice::close() {}
bool GLBindableVideoDevice::isOpen() const { return true; }
// These calls ignore their arguments and issue no OpenGL commands, so the caller's bindings stay
// as they were.
void GLBindableVideoDevice::unbind() const {}
void GLBindableVideoDevice::bind(const GLVideoDevice*) const {}
void GLBindableVideoDevice::transfer(const GLFBO*) const {}
void GLBindableVideoDevice::bind2(const GLVideoDevice*, const GLVideoDevice*) const {}
void GLBindableVideoDevice::transfer2(const GLFBO*, const GLFBO*) const {}
bool GLBindableVideoDevice::readyForTransfer() const { return true; }

} // namespace ZolGLF
