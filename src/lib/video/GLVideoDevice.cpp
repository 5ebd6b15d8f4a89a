/*
 * Gives an OpenGL device its defaults: a text-drawing context, a GLFBO standing for the device's
 * own framebuffer, and hooks that do nothing. makeCurrent() selects just the text context here.
 * The GLFBO keeps a pointer back to the device and asks it for id and size, and the device deletes
 * it in its destructor.
 */
#include "ZolGLF/GLVideoDevice.h"

#include "DrawableFormat.h"
#include "ZolGLF/GLFBO.h"

#include <ZolGlyphDraw/ZolGlyphDraw.h>

namespace ZolGLF {

using ZolGlyphDraw::GlyphDraw;

GLVideoDevice::GLVideoDevice(ZolApp::VideoModule* module, const std::string& name, unsigned capabilities)
    : VideoDevice(module, name, capabilities), m_textContext(GlyphDraw::newContext())
{
}

GLVideoDevice::~GLVideoDevice()
{
    // A context handed over as shared belongs to someone else and is left alone.
    if (m_ownsTextContext) GlyphDraw::deleteContext(m_textContext);
    m_ownsTextContext = false;
    delete m_defaultFBO;
}

ZolApp::VideoDevice::Resolution GLVideoDevice::resolution() const { return drawableResolution(*this); }
ZolApp::VideoDevice::Offset GLVideoDevice::offset() const { return Offset(); }
ZolApp::VideoDevice::Timing GLVideoDevice::timing() const { return Timing(); }
ZolApp::VideoDevice::VideoFormat GLVideoDevice::format() const { return drawableFormat(*this); }
void GLVideoDevice::open(const std::vector<std::string>&) {}
void GLVideoDevice::close() {}
bool GLVideoDevice::isOpen() const { return true; }

// Selects this device's text context first, so that clear() runs with it set.
void GLVideoDevice::clearCaches() const
{
    makeCurrent();
    GlyphDraw::clear();
}

GLVideoDevice* GLVideoDevice::newSharedContextWorkerDevice() const { return nullptr; }

void GLVideoDevice::makeCurrent() const
{
    GlyphDraw::setContext(m_textContext);
}

void GLVideoDevice::bind() const {}
void GLVideoDevice::unbind() const {}

// Made on first use and then reused. GLFBO(this) reads the data format at that moment, so the
// device should have its format chosen by then.
GLFBO* GLVideoDevice::ownDefaultFBO() const
{
    if (!m_defaultFBO) m_defaultFBO = new GLFBO(this);
    return m_defaultFBO;
}

GLFBO* GLVideoDevice::defaultFBO()
{
    return ownDefaultFBO();
}

const GLFBO* GLVideoDevice::defaultFBO() const
{
    return ownDefaultFBO();
}

// Framebuffer 0 is the one the window system provides, so binding the default GLFBO selects that.
unsigned GLVideoDevice::fboID() const { return 0; }
void GLVideoDevice::emptyHook() const {}
bool GLVideoDevice::isQuadBuffer() const { return false; }
bool GLVideoDevice::sharesWith(const GLVideoDevice*) const { return true; }

void GLVideoDevice::makeCurrent(ZolFB::FrameBuffer*) const
{
    makeCurrent();
}

void GLVideoDevice::redraw() const {}
void GLVideoDevice::redrawImmediately() const {}

// With shared true the caller keeps ownership of the context; otherwise the destructor or the next
// call here deletes it.
void GLVideoDevice::setTextContext(void* context, bool shared)
{
    if (m_textContext && m_ownsTextContext) GlyphDraw::deleteContext(m_textContext);
    m_textContext = context;
    m_ownsTextContext = !shared;
    GlyphDraw::setContext(context);
}

} // namespace ZolGLF
