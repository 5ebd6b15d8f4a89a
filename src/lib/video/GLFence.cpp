/*
 * Marks a point in the GL command stream and waits for the GPU to reach it. Each operation uses
 * GL_ARB_sync if the driver has it, else GL_APPLE_fence, else does nothing. Under GL_ARB_sync the
 * sync object is created in set(), while an Apple fence name is made in the constructor and
 * reused.
 */
#include "ZolGLF/GLFence.h"

#include "ZolGLF/GLErrors.h"

#include <EGL/egl.h>

#include <mutex>

namespace ZolGLF {

namespace {

struct FenceSupport
{
    bool arbSync = false;
    bool appleFence = false;
    // GL_APPLE_fence is not exported by every GL library: its entry points are fetched at run time.
    void (*genFences)(GLsizei, GLuint*) = nullptr;
    void (*deleteFences)(GLsizei, const GLuint*) = nullptr;
    void (*setFence)(GLuint) = nullptr;
    void (*finishFence)(GLuint) = nullptr;
};

template <typename F>
void entryPoint(F& f, const char* name)
{
    f = reinterpret_cast<F>(eglGetProcAddress(name));
}

// The first call fixes the answer for the whole process, so a GL context must be current by then.
const FenceSupport& support()
{
    static FenceSupport s;
    static std::once_flag once;
    std::call_once(once, [] {
        s.arbSync = glSupportsExtension("GL_ARB_sync");
        if (!glSupportsExtension("GL_APPLE_fence")) return;
        entryPoint(s.genFences, "glGenFencesAPPLE");
        entryPoint(s.deleteFences, "glDeleteFencesAPPLE");
        entryPoint(s.setFence, "glSetFenceAPPLE");
        entryPoint(s.finishFence, "glFinishFenceAPPLE");
        // One missing entry point rules the extension out, so no null pointer is called later.
        s.appleFence = s.genFences && s.deleteFences && s.setFence && s.finishFence;
    });
    return s;
}

const GLuint64 clientWaitLimit = 10000000000ull; // 10 seconds, in nanoseconds

} // namespace

GLFence::GLFence() : m_record(new Record)
{
    const FenceSupport& s = support();
    if (!s.arbSync && s.appleFence) s.genFences(1, &m_record->appleFence);
}

GLFence::~GLFence()
{
    const FenceSupport& s = support();
    if (s.arbSync)
    {
        if (m_record->sync && glIsSync(m_record->sync)) glDeleteSync(m_record->sync);
    }
    else if (s.appleFence)
        s.deleteFences(1, &m_record->appleFence);
}

void GLFence::set() const
{
    const FenceSupport& s = support();
    if (s.arbSync)
    {
        // A sync object signals once and cannot be rearmed, so each set() replaces it.
        if (m_record->sync && glIsSync(m_record->sync)) glDeleteSync(m_record->sync);
        m_record->sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    else if (s.appleFence)
        s.setFence(m_record->appleFence);
}

void GLFence::wait(bool clientWait) const
{
    const FenceSupport& s = support();
    if (s.arbSync)
    {
        // Without a prior set() there is nothing to wait for. The flush bit below sends the fence
        // on to the GPU, as an unsent one would not signal. The Apple path waits on the CPU
        // whatever clientWait says.
        if (!glIsSync(m_record->sync)) return;
        // A timeout counts as passed: the caller goes on either way.
        if (clientWait) glClientWaitSync(m_record->sync, GL_SYNC_FLUSH_COMMANDS_BIT, clientWaitLimit);
        else glWaitSync(m_record->sync, 0, GL_TIMEOUT_IGNORED);
    }
    else if (s.appleFence)
        s.finishFence(m_record->appleFence);
}

} // namespace ZolGLF
