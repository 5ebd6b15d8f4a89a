/*
 * Cycles a set of pixel-pack buffers so that several framebuffer reads can be under way at once.
 * start() issues a read into the slot used longest ago and returns it; collect() later maps that
 * slot, hands the pixels to a callback and ends the external read-back of the slot's GLFBO. Both
 * change a slot's fields under its mutex, and both need a current GL context.
 */
#include "ZolGLF/PixelPackRing.h"

#include "ZolGLF/GLFBO.h"

#include <ZolUtil/Timer.h>

#include <iostream>

namespace ZolGLF {

void PixelPackRing::Slot::lockState()
{
    ZolUtil::Timer timer;
    stateMutex.lock();
    const double waited = timer.elapsed();
    if (waited > 0.001) std::cout << "lockState for " << waited << std::endl;
}

void PixelPackRing::create(size_t count, size_t bytes, GLenum usage)
{
    for (size_t i = 0; i < count; ++i)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, usage);
        m_slots.push_back(std::make_unique<Slot>(buffer));
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PixelPackRing::destroy()
{
    for (const std::unique_ptr<Slot>& slot : m_slots)
    {
        if (slot->state == Slot::Mapped)
        {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, slot->buffer);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        }
        glDeleteBuffers(1, &slot->buffer);
    }
    m_slots.clear();
}

PixelPackRing::Slot* PixelPackRing::start(const GLFBO* fbo, GLsizei width, GLsizei height, GLenum format,
                                          GLenum type)
{
    if (m_slots.empty())
    {
        std::cerr << "ERROR: pboData is NULL!" << std::endl;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return nullptr;
    }
    // Moves the front slot to the back: A, B, C becomes B, C, A, and A is used. Slots live behind
    // unique_ptr, so pointers given out earlier survive the move. With three slots the fourth
    // start() reuses A, so A has to be collected by then.
    m_slots.push_back(std::move(m_slots.front()));
    m_slots.pop_front();
    Slot* slot = m_slots.back().get();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot->buffer);
    slot->lockState();
    slot->fbo = fbo;
    slot->unlockState();
    // The null is offset 0 in the bound buffer; the read has to fit the bytes given to create().
    glReadPixels(0, 0, width, height, format, type, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return slot;
}

void PixelPackRing::collect(Slot* slot, const std::function<void(const void* pixels)>& use)
{
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot->buffer);
    slot->lockState();
    slot->state = Slot::Mapped;
    slot->unlockState();
    // Runs on both the normal and the throwing path, so an exception in the callback leaves
    // neither the buffer mapped nor the GLFBO's bind() blocked. Clearing fbo keeps a later
    // collect() from signalling the same GLFBO again.
    const auto release = [slot] {
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        slot->lockState();
        slot->state = Slot::Idle;
        if (slot->fbo) slot->fbo->endExternalReadback();
        slot->fbo = nullptr;
        slot->unlockState();
    };
    try
    {
        // If mapping fails the callback is skipped, but the GLFBO is still released.
        if (const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY)) use(mapped);
    }
    catch (...)
    {
        release();
        throw;
    }
    release();
}

// Both types pack a pixel into 32 bits, but with GL_RGBA the first puts red in the top ten bits
// and the second in the lowest ten.
GLenum readBackType(GLenum type)
{
    return type == GL_UNSIGNED_INT_10_10_10_2 ? GL_UNSIGNED_INT_2_10_10_10_REV : type;
}

} // namespace ZolGLF
