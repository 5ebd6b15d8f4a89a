#ifndef ZOLGLF_GLFBO_H
#define ZOLGLF_GLFBO_H

#include <ZolGLF/GL.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZolGLF {

class GLFence;
class GLVideoDevice;

// One OpenGL frame-buffer object: the host renders each output frame into
// one and hands it to a device. Builds colour textures, colour render buffers
// and a packed depth-stencil buffer, blits, reads back asynchronously through
// a pixel-pack buffer and a fence, and carries the external read-back mark:
// while a device still reads the object, binding it waits.
//
// Everything but the mark runs on the thread of the object's OpenGL context.
class GLFBO
{
  public:
    enum ReadbackState
    {
        Idle = 0,
        FenceInserted = 1,
        FenceWaited = 2,
        ReadingBack = 3,
        Mapped = 4,
        ExternalReadback = 5
    };

    struct Attachment
    {
        GLuint id = 0; // texture or render-buffer name
        GLenum point = 0;
        GLenum target = 0;
        GLenum type = 0;
        bool isTexture = false;
        bool depth = false;
        bool stencil = false;
        bool owned = false; // deleted with the object
    };

    // A new frame-buffer object of its own, left bound to GL_FRAMEBUFFER.
    // Fewer than 2 samples means single-sample storage. `data` is kept for
    // the caller, never read.
    GLFBO(size_t width, size_t height, GLenum internalFormat, size_t samples = 1, void* data = nullptr);
    // Stands for a device's own frame buffer: size and name come from the
    // device on every use, formats from its current data format. No OpenGL call.
    explicit GLFBO(const GLVideoDevice* device);
    ~GLFBO();
    GLFBO(const GLFBO&) = delete;
    GLFBO& operator=(const GLFBO&) = delete;

    GLuint fboID() const;
    size_t width() const;
    size_t height() const;
    // "fbo" and the object's own name.
    std::string identifier() const;
    size_t samples() const { return m_samples; }
    void* data() const { return m_data; }
    // Bytes of the colour textures made here.
    size_t textureBytes() const { return m_textureBytes; }
    const std::vector<Attachment>& attachments() const { return m_attachments; }
    size_t numColorAttachments() const { return m_colorCount; }

    GLenum primaryColorFormat() const { return m_internalFormat; }
    // Of the first colour attachment, or the defaults when there is none.
    GLenum primaryColorTarget() const;
    GLenum primaryColorType() const;
    // The n-th colour attachment, or null.
    const Attachment* colorAttachment(size_t n) const;
    // The n-th attachment that is a texture, or null.
    const Attachment* colorTextureAttachment(size_t n) const;
    // Fields of the n-th colour attachment; throw ZolExc::Exception when there is none.
    GLuint colorID(size_t n) const;
    GLenum colorTarget(size_t n) const;
    bool isColorTexture(size_t n) const;

    // Each binds the object, adds the attachment, records it and checks the
    // object (an incomplete object throws; the record stays).
    Attachment newColorTexture(GLenum target, GLenum format, GLenum type, GLint minFilter, GLint magFilter,
                               GLint wrap);
    Attachment attachColorTexture(GLenum target, GLuint id);
    Attachment newColorRenderBuffer();
    Attachment attachColorRenderBuffer(GLuint id);
    Attachment newPackedDepthStencilBuffer();
    Attachment attachPackedDepthStencilBuffer(GLuint id);
    // Throws ZolExc::Exception "ERROR: OpenGL: frame buffer incomplete: status = N".
    void check() const;

    // Waits while a device reads the object back, then binds it.
    void bind(GLenum target = GL_FRAMEBUFFER) const;
    void unbind(GLenum target = GL_FRAMEBUFFER) const;
    // Binds the texture of the n-th colour attachment (throws when there is none).
    void bindColorTexture(size_t n) const;
    void unbindColorTexture() const;
    // Blits the whole object onto the whole of dst.
    void copyTo(const GLFBO* dst, GLbitfield mask, GLenum filter) const;
    // Blits a region given in fractions of each object's size.
    void copyRegionTo(const GLFBO* dst, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                      float dh, GLbitfield mask, GLenum filter) const;
    // Reads the pixels as RGBA8 into a scratch image, for a debugger to look at.
    void debugSaveFramebuffer() const;

    // The host's own asynchronous read-back, in order: initReadBack once;
    // per frame bind for reading, beginAsyncReadBack, insertFence; later
    // waitForFence, mapBuffer, use the pixels, unmapBuffer.
    void initReadBack(GLenum usage) const;
    // Reads from the bound read frame buffer into the pixel-pack buffer, which
    // stays bound. Throws ZolExc::Exception before initReadBack.
    void beginAsyncReadBack() const;
    void insertFence() const;
    void waitForFence(bool clientWait) const;
    // The pixels, rows tightly packed, bottom row first; null (and a message)
    // when the buffer cannot be mapped.
    void* mapBuffer() const;
    bool unmapBuffer() const;
    int state() const;
    // Bytes of one read-back pixel.
    size_t readBackPixelSize() const;

    // The mark a device sets while it reads the object on another path; any
    // thread may call these.
    void beginExternalReadback() const;
    // Clears the mark and wakes every waiter.
    void endExternalReadback() const;
    void waitForExternalReadback() const;

  private:
    // Keeps the record; a colour attachment (at the next colour point) counts.
    void record(const Attachment& attachment);
    // A new render buffer of the object's size and samples, left bound.
    GLuint newRenderBuffer(GLenum internalFormat) const;
    Attachment addColorRenderBuffer(GLuint id, bool owned);
    Attachment addPackedDepthStencilBuffer(GLuint id, bool owned);
    GLenum colorPoint() const { return GL_COLOR_ATTACHMENT0 + GLenum(m_colorCount); }
    const Attachment& existingColorAttachment(size_t n) const;
    void setState(ReadbackState state) const;

    bool m_ownsObject;
    GLuint m_fbo = 0;
    [[maybe_unused]] std::string m_name; // the host's field, not used here
    GLenum m_defaultTarget = 0;
    GLenum m_defaultType = 0;
    [[maybe_unused]] GLenum m_defaultFormat = 0; // the host's field, not read here
    GLenum m_internalFormat;
    size_t m_width = 0;
    size_t m_height = 0;
    size_t m_samples = 1;
    std::vector<Attachment> m_attachments;
    size_t m_colorCount = 0;
    void* m_data = nullptr;
    const GLVideoDevice* m_device = nullptr;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_condition;
    mutable int m_state = Idle;
    mutable std::unique_ptr<GLFence> m_fence;
    mutable GLuint m_pixelPackBuffer = 0;
    mutable void* m_mapped = nullptr;
    size_t m_textureBytes = 0;
};

} // namespace ZolGLF

#endif
