#ifndef ZOLGLF_GLFENCE_H
#define ZOLGLF_GLFENCE_H

#include <ZolGLF/GL.h>

#include <memory>

namespace ZolGLF {

// A point in the OpenGL command stream to wait for: a GL_ARB_sync object, or
// else a GL_APPLE_fence fence; with neither extension every operation does
// nothing. The extensions are looked up once, by the first fence of the
// process. Made, used and deleted on the thread of its OpenGL context.
class GLFence
{
  public:
    GLFence();
    ~GLFence();
    GLFence(const GLFence&) = delete;
    GLFence& operator=(const GLFence&) = delete;

    // Marks the current end of the command stream (replacing an earlier mark).
    void set() const;
    // Waits until the commands before the mark are done: on this side, for at
    // most 10 seconds, with `clientWait`; otherwise the server waits.
    void wait(bool clientWait) const;

  private:
    struct Record
    {
        GLsync sync = nullptr;
        GLuint appleFence = 0;
    };
    std::unique_ptr<Record> m_record;
};

} // namespace ZolGLF

#endif
