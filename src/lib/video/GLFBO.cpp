/*
 * Wraps a framebuffer object together with its attachments and a pixel-pack buffer for
 * asynchronous read-back. An object either creates its own framebuffer, which the new and attach
 * methods then fill, or stands for a device's framebuffer and asks that device for its id and
 * size. Read-back runs initReadBack, beginAsyncReadBack, optionally insertFence and waitForFence,
 * then mapBuffer and unmapBuffer, with each step after the first recording its state. That state,
 * kept under m_mutex, also holds back bind() while an external read-back is running.
 */
#include "ZolGLF/GLFBO.h"

#include "ZolGLF/GLFence.h"
#include "ZolGLF/GLFormats.h"
#include "ZolGLF/GLVideoDevice.h"

#include <ZolExc/Throw.h>

#include <iostream>

namespace ZolGLF {

namespace {

// The pixel format and type the host's read-back uses for an internal format.
std::pair<GLenum, GLenum> readBackFormat(GLenum internalFormat)
{
    switch (internalFormat)
    {
    case GL_RGB8: return {GL_RGB, GL_UNSIGNED_BYTE};
    case GL_RGB16: return {GL_RGB, GL_UNSIGNED_SHORT};
    case GL_RGB10_A2: return {GL_RGBA, GL_UNSIGNED_INT_10_10_10_2};
    case GL_RGBA16: return {GL_RGBA, GL_UNSIGNED_SHORT};
    case GL_RGBA32F: return {GL_RGBA, GL_FLOAT};
    case GL_RGB32F: return {GL_RGB, GL_FLOAT};
    case GL_RGBA16F: return {GL_RGBA, GL_HALF_FLOAT};
    case GL_RGB16F: return {GL_RGB, GL_HALF_FLOAT};
    }
    // GL_RGBA8 and the formats not listed are read as four bytes per pixel.
    return {GL_RGBA, GL_UNSIGNED_BYTE};
}

// With two colour attachments, points 0 and 1 pass and 2 does not; with none, nothing passes.
bool isColorPoint(GLenum point, size_t colorCount)
{
    return point >= GL_COLOR_ATTACHMENT0 && point < GL_COLOR_ATTACHMENT0 + GLenum(colorCount);
}

} // namespace

// Sample counts 0 and 1 both become 1, which newRenderBuffer takes as no multisampling. The
// framebuffer is left bound and has no attachments yet, so it is not checked here.
GLFBO::GLFBO(size_t width, size_t height, GLenum internalFormat, size_t samples, void* data)
    : m_ownsObject(true), m_internalFormat(internalFormat), m_width(width), m_height(height),
      m_samples(samples < 2 ? 1 : samples), m_data(data)
{
    glGenFramebuffersEXT(1, &m_fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER, m_fbo);
}

// Creates no GL object. The formats are read from the device once, here, whereas id and size are
// asked of it on each call, so the device must outlive this object.
GLFBO::GLFBO(const GLVideoDevice* device) : m_ownsObject(false), m_device(device)
{
    const auto iformat = device->dataFormatAtIndex(device->currentDataFormat()).iformat;
    m_internalFormat = internalFormatFromDataFormat(iformat);
    m_defaultTarget =
        device->capabilities() & ZolApp::VideoDevice::TextureTarget2D ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE;
    const std::pair<GLenum, GLenum> formatAndType = textureFormatFromDataFormat(iformat);
    m_defaultFormat = formatAndType.first;
    m_defaultType = formatAndType.second;
}

// Attachments are deleted only if the framebuffer is this object's own and they are marked owned,
// so ids owned elsewhere stay alive. The pixel-pack buffer goes in either case, because
// initReadBack created it.
GLFBO::~GLFBO()
{
    if (m_ownsObject && m_fbo)
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
        glBindRenderbufferEXT(GL_RENDERBUFFER, 0);
        glDeleteFramebuffersEXT(1, &m_fbo);
        for (const Attachment& a : m_attachments)
        {
            if (!a.owned) continue;
            if (a.isTexture) glDeleteTextures(1, &a.id);
            else glDeleteRenderbuffersEXT(1, &a.id);
        }
    }
    if (m_pixelPackBuffer)
    {
        // Waits on the CPU, up to the fence's limit, for the GPU to finish with the buffer before
        // it is given up.
        if (m_fence) m_fence->wait(true);
        m_fence.reset();
        glDeleteBuffers(1, &m_pixelPackBuffer);
    }
}

GLuint GLFBO::fboID() const
{
    if (m_fbo && m_ownsObject) return m_fbo;
    return m_device ? m_device->fboID() : m_fbo;
}

size_t GLFBO::width() const
{
    return m_device ? m_device->width() : m_width;
}

size_t GLFBO::height() const
{
    return m_device ? m_device->height() : m_height;
}

std::string GLFBO::identifier() const
{
    return "fbo" + std::to_string(m_fbo);
}

// A wrapped device framebuffer with no recorded attachment answers with the target chosen in the
// constructor.
GLenum GLFBO::primaryColorTarget() const
{
    const Attachment* first = colorAttachment(0);
    return first ? first->target : m_defaultTarget;
}

GLenum GLFBO::primaryColorType() const
{
    const Attachment* first = colorAttachment(0);
    return first ? first->type : m_defaultType;
}

const GLFBO::Attachment* GLFBO::colorAttachment(size_t n) const
{
    // n counts down only on colour entries, as && skips the decrement for others: with colour,
    // depth, colour and n = 1 the third entry is returned.
    for (const Attachment& a : m_attachments)
        if (isColorPoint(a.point, m_colorCount) && n-- == 0) return &a;
    return nullptr;
}

const GLFBO::Attachment* GLFBO::colorTextureAttachment(size_t n) const
{
    for (const Attachment& a : m_attachments)
        if (a.isTexture && n-- == 0) return &a;
    return nullptr;
}

// Turns the null of colorAttachment into an exception, so colorID, colorTarget and isColorTexture
// need no check of their own.
const GLFBO::Attachment& GLFBO::existingColorAttachment(size_t n) const
{
    const Attachment* a = colorAttachment(n);
    if (!a) ZolExc::throwWith("ERROR: OpenGL: ", identifier(), " has no colour attachment ", n);
    return *a;
}

GLuint GLFBO::colorID(size_t n) const
{
    return existingColorAttachment(n).id;
}

GLenum GLFBO::colorTarget(size_t n) const
{
    return existingColorAttachment(n).target;
}

bool GLFBO::isColorTexture(size_t n) const
{
    return existingColorAttachment(n).isTexture;
}

// Colour callers took their point from colorPoint() just before, so it still matches and is
// counted. The packed depth-stencil entry carries GL_STENCIL_ATTACHMENT and is not.
void GLFBO::record(const Attachment& attachment)
{
    m_attachments.push_back(attachment);
    if (attachment.point == colorPoint()) ++m_colorCount;
}

// Allocates storage without uploading pixels and attaches it at the next colour point. Recording
// comes before check(), so if the framebuffer is incomplete and check() throws, the destructor
// still finds the texture to delete.
GLFBO::Attachment GLFBO::newColorTexture(GLenum target, GLenum format, GLenum type, GLint minFilter,
                                         GLint magFilter, GLint wrap)
{
    bind(GL_FRAMEBUFFER);
    // Running total for the textures made here: 1920 x 1080 in GL_RGBA with GL_HALF_FLOAT adds
    // 1920 * 1080 * 8 = 16588800 bytes.
    m_textureBytes += m_width * m_height * pixelSizeFromTextureFormat(format, type);
    Attachment a;
    glGenTextures(1, &a.id);
    glBindTexture(target, a.id);
    glTexParameterf(target, GL_TEXTURE_PRIORITY, 1.0f);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glTexImage2D(target, 0, GLint(m_internalFormat), GLsizei(m_width), GLsizei(m_height), 0, format, type, nullptr);
    glBindTexture(target, 0);
    a.point = colorPoint();
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER, a.point, target, a.id, 0);
    a.target = target;
    a.type = type;
    a.isTexture = true;
    a.owned = true;
    record(a);
    check();
    return a;
}

// The texture comes from the caller and is not marked owned here, unlike in newColorTexture. Its
// type is recorded as GL_UNSIGNED_BYTE without asking GL.
GLFBO::Attachment GLFBO::attachColorTexture(GLenum target, GLuint id)
{
    bind(GL_FRAMEBUFFER);
    Attachment a;
    a.id = id;
    a.point = colorPoint();
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER, a.point, target, id, 0);
    a.target = target;
    a.type = GL_UNSIGNED_BYTE;
    a.isTexture = true;
    record(a);
    check();
    return a;
}

// Needs this framebuffer to be bound already, since the attach call acts on the bound one; both
// callers bind first.
GLFBO::Attachment GLFBO::addColorRenderBuffer(GLuint id, bool owned)
{
    Attachment a;
    a.id = id;
    a.point = colorPoint();
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER, a.point, GL_RENDERBUFFER, id);
    a.target = GL_UNSIGNED_BYTE; // the value colour render buffers carry as their target
    a.owned = owned;
    record(a);
    check();
    return a;
}

// Leaves the new render buffer bound. Colour and depth-stencil buffers both come through here and
// so share one sample count, which a complete framebuffer requires.
GLuint GLFBO::newRenderBuffer(GLenum internalFormat) const
{
    GLuint id = 0;
    glGenRenderbuffersEXT(1, &id);
    glBindRenderbufferEXT(GL_RENDERBUFFER, id);
    if (m_samples >= 2)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER, GLsizei(m_samples), internalFormat, GLsizei(m_width),
                                            GLsizei(m_height));
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER, internalFormat, GLsizei(m_width), GLsizei(m_height));
    return id;
}

GLFBO::Attachment GLFBO::newColorRenderBuffer()
{
    bind(GL_FRAMEBUFFER);
    return addColorRenderBuffer(newRenderBuffer(m_internalFormat), true);
}

GLFBO::Attachment GLFBO::attachColorRenderBuffer(GLuint id)
{
    bind(GL_FRAMEBUFFER);
    return addColorRenderBuffer(id, false);
}

// One buffer serves both points but is recorded once, under the stencil point, so the destructor
// deletes its id a single time. The caller must have bound this framebuffer.
GLFBO::Attachment GLFBO::addPackedDepthStencilBuffer(GLuint id, bool owned)
{
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, id);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, id);
    Attachment a;
    a.id = id;
    a.point = GL_STENCIL_ATTACHMENT;
    a.type = GL_UNSIGNED_BYTE;
    a.depth = true;
    a.stencil = true;
    a.owned = owned;
    record(a);
    return a;
}

GLFBO::Attachment GLFBO::newPackedDepthStencilBuffer()
{
    bind(GL_FRAMEBUFFER);
    const Attachment a = addPackedDepthStencilBuffer(newRenderBuffer(GL_DEPTH24_STENCIL8), true);
    glBindRenderbufferEXT(GL_RENDERBUFFER, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER, 0);
    // check() binds the framebuffer again, so it is bound on return despite the line above.
    check();
    return a;
}

GLFBO::Attachment GLFBO::attachPackedDepthStencilBuffer(GLuint id)
{
    bind(GL_FRAMEBUFFER);
    const Attachment a = addPackedDepthStencilBuffer(id, false);
    check();
    return a;
}

void GLFBO::check() const
{
    bind(GL_FRAMEBUFFER);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ZolExc::throwWith("ERROR: OpenGL: frame buffer incomplete: status = ", unsigned(status));
}

// Sleeps while the state is ExternalReadback and goes on once endExternalReadback has notified.
// The calling thread must not hold m_mutex, which is not recursive; it is released again before
// the GL call.
void GLFBO::bind(GLenum target) const
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_state != ExternalReadback; });
    }
    glBindFramebufferEXT(target, fboID());
}

void GLFBO::unbind(GLenum target) const
{
    glBindFramebufferEXT(target, 0);
}

void GLFBO::bindColorTexture(size_t n) const
{
    const Attachment& colour = existingColorAttachment(n);
    const Attachment* texture = colorTextureAttachment(n);
    if (!texture) ZolExc::throwWith("ERROR: OpenGL: ", identifier(), " has no colour texture ", n);
    glBindTexture(colour.target, texture->id);
}

void GLFBO::unbindColorTexture() const
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
}

// Stretches the whole of this framebuffer over the whole of dst. GL accepts only GL_NEAREST as the
// filter when mask includes depth or stencil.
void GLFBO::copyTo(const GLFBO* dst, GLbitfield mask, GLenum filter) const
{
    bind(GL_READ_FRAMEBUFFER);
    dst->bind(GL_DRAW_FRAMEBUFFER);
    glBlitFramebufferEXT(0, 0, GLint(width()), GLint(height()), 0, 0, GLint(dst->width()), GLint(dst->height()), mask,
                         filter);
}

// Positions and sizes are fractions of each framebuffer, cut to whole pixels. With width 1920, sx
// = 0.25 and sw = 0.5, x0 is 480 and x1 is 960 + 480 = 1440; the end is built on the truncated
// start.
void GLFBO::copyRegionTo(const GLFBO* dst, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                         float dh, GLbitfield mask, GLenum filter) const
{
    const float w = float(width()), h = float(height());
    const float dstW = float(dst->width()), dstH = float(dst->height());
    const GLint x0 = GLint(w * sx), y0 = GLint(h * sy);
    const GLint x1 = GLint(sw * w + float(x0)), y1 = GLint(sh * h + float(y0));
    const GLint dstX0 = GLint(dstW * dx), dstY0 = GLint(dstH * dy);
    const GLint dstX1 = GLint(dw * dstW + float(dstX0)), dstY1 = GLint(dh * dstH + float(dstY0));
    bind(GL_READ_FRAMEBUFFER);
    dst->bind(GL_DRAW_FRAMEBUFFER);
    glBlitFramebufferEXT(x0, y0, x1, y1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

void GLFBO::debugSaveFramebuffer() const
{
    std::vector<unsigned char> image(width() * height() * 4);
    // A read into client memory must not go to a pixel-pack buffer left bound.
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    bind(GL_READ_FRAMEBUFFER);
    glReadPixels(0, 0, GLsizei(width()), GLsizei(height()), GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
}

// Goes by the read-back format, because the pack buffer must fit what glReadPixels writes: 3 bytes
// for GL_RGB8, 8 for GL_RGBA16F.
size_t GLFBO::readBackPixelSize() const
{
    const std::pair<GLenum, GLenum> f = readBackFormat(m_internalFormat);
    return pixelSizeFromTextureFormat(f.first, f.second);
}

// Later calls return at once and keep the first buffer with its usage hint.
void GLFBO::initReadBack(GLenum usage) const
{
    if (m_pixelPackBuffer) return;
    glGenBuffers(1, &m_pixelPackBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pixelPackBuffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(m_width * m_height * readBackPixelSize()), nullptr, usage);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

// Reads from the framebuffer bound for reading, which the caller has to choose beforehand. The
// pack buffer stays bound afterwards.
void GLFBO::beginAsyncReadBack() const
{
    if (!m_pixelPackBuffer) ZolExc::throwWith("ERROR: OpenGL: ", identifier(), ": read-back not initialised");
    const std::pair<GLenum, GLenum> f = readBackFormat(m_internalFormat);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pixelPackBuffer);
    // Rows are packed tightly, as the buffer is sized: GL would pad them to 4 bytes.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // A GL_RGB8 row of 1001 pixels takes 3003 bytes; padding each row to 3004 would run past the
    // buffer's end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call need
    // not wait for the pixels.
    glReadPixels(0, 0, GLsizei(m_width), GLsizei(m_height), f.first, f.second, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    setState(ReadingBack);
}

// Belongs after beginAsyncReadBack, so that the fence follows the read in the command stream; one
// set earlier would say nothing about it.
void GLFBO::insertFence() const
{
    // A fence still pending is replaced, not leaked.
    m_fence.reset();
    m_fence.reset(new GLFence);
    m_fence->set();
    setState(FenceInserted);
}

// With no fence this only moves the state on.
void GLFBO::waitForFence(bool clientWait) const
{
    if (m_fence) m_fence->wait(clientWait);
    setState(FenceWaited);
    m_fence.reset();
}

// Mapping may block until the pending read has reached the buffer; an earlier client wait moves
// that delay there. The pointer holds until unmapBuffer. A failed map returns null with the state
// back at Idle.
void* GLFBO::mapBuffer() const
{
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pixelPackBuffer);
    void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (!mapped)
    {
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        setState(Idle);
        m_mapped = nullptr;
        std::cout << "ERROR: GLFBO::mapBuffer: failed to map PBO" << std::endl;
        return nullptr;
    }
    m_mapped = mapped;
    setState(Mapped);
    return mapped;
}

bool GLFBO::unmapBuffer() const
{
    glBindBuffer(GL_PIXEL_PACK_BUFFER, m_pixelPackBuffer);
    // GL_FALSE means the buffer's contents were lost while it was mapped, so pixels taken from it
    // cannot be relied on.
    const bool unmapped = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    setState(Idle);
    m_mapped = nullptr;
    return unmapped;
}

void GLFBO::setState(ReadbackState state) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
}

int GLFBO::state() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

// From here until endExternalReadback, bind() on this object blocks, in the calling thread too.
void GLFBO::beginExternalReadback() const
{
    setState(ExternalReadback);
}

// The state changes before the notify, so a woken waiter sees Idle. Several threads may be waiting
// in bind() or waitForExternalReadback(), hence notify_all.
void GLFBO::endExternalReadback() const
{
    setState(Idle);
    m_condition.notify_all();
}

void GLFBO::waitForExternalReadback() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return m_state != ExternalReadback; });
}

} // namespace ZolGLF
