/*
 * Gives tests OpenGL without a window system. HeadlessGL makes a context on a shared surfaceless
 * EGL display and makes it current on the calling thread. As that context has no surface of its
 * own, OffscreenTarget supplies the frame buffer to draw into and read from. A target therefore
 * needs a current context when it is made and must be destroyed before that context goes.
 */
#include "ZolTest/HeadlessGL.h"

// Must precede glext.h, which declares the frame buffer functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>

namespace ZolTest {

namespace {

// eglGetError() reports on this thread's latest EGL call, so call this straight after the one that
// failed.
[[noreturn]] void fail(const std::string& what)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error("headless OpenGL: " + what + " failed (EGL error " + code + ")");
}

// The surfaceless display, initialised once per process. It is never
// terminated: Mesa keeps a little memory the leak checker would report, and
// every context of every thread shares it.
EGLDisplay display()
{
    static EGLDisplay dpy = EGL_NO_DISPLAY;
    static std::once_flag once;
    std::call_once(once, [] {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Leaves dpy unset, and call_once does not run again, so every later call of display()
        // fails too.
        if (!getPlatformDisplay) return;
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) dpy = d;
    });
    if (dpy == EGL_NO_DISPLAY) fail("opening the surfaceless display");
    return dpy;
}

} // namespace

HeadlessGL::HeadlessGL(Version version)
{
    EGLDisplay dpy = display();
    // The bound API belongs to the thread and starts as OpenGL ES, so each construction selects
    // desktop OpenGL before creating its context.
    if (!eglBindAPI(EGL_OPENGL_API)) fail("eglBindAPI");

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttributes, &config, 1, &count) || count < 1) fail("eglChooseConfig");

    const EGLint compatibility33[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLint defaultVersion[] = {EGL_NONE};
    m_context = eglCreateContext(dpy, config, EGL_NO_CONTEXT,
                                 version == Compatibility33 ? compatibility33 : defaultVersion);
    if (m_context == EGL_NO_CONTEXT) fail("eglCreateContext");
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
    {
        eglDestroyContext(dpy, m_context);
        fail("eglMakeCurrent");
    }
}

HeadlessGL::~HeadlessGL()
{
    EGLDisplay dpy = display();
    // Another context may be current here by now; that one is left alone.
    if (eglGetCurrentContext() == m_context) eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, m_context);
    eglReleaseThread();
}

// For going back to this context after another became current. A context can be current on only
// one thread at a time.
void HeadlessGL::makeCurrent()
{
    if (!eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) fail("eglMakeCurrent");
}

OffscreenTarget::OffscreenTarget(int width, int height) : m_width(width), m_height(height)
{
    if (width <= 0 || height <= 0) throw std::invalid_argument("OffscreenTarget: empty size");
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // The destructor does not run when the constructor throws, so both objects are deleted
        // here.
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteRenderbuffers(1, &m_colour);
        throw std::runtime_error("OffscreenTarget: frame buffer incomplete");
    }
    bind();
}

OffscreenTarget::~OffscreenTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_colour);
}

// Call this again before drawing when another target was bound last: the viewport and matrices
// belong to the context, not to the target.
void OffscreenTarget::bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, so a rectangle from x = 2 to 5
    // fills columns 2, 3 and 4.
    glOrtho(0, m_width, 0, m_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Binds its own frame buffer but leaves viewport and matrices as they are.
void OffscreenTarget::clear(float r, float g, float b, float a)
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<RGBA8> OffscreenTarget::pixels()
{
    std::vector<RGBA8> out(static_cast<size_t>(m_width) * m_height);
    // Only the read binding changes, so drawing goes on into the target bound before.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows come bottom first: pixel (x, y) is at index y * m_width + x.
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

} // namespace ZolTest
