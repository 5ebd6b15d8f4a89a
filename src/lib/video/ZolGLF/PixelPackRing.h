#ifndef ZOLGLF_PIXELPACKRING_H
#define ZOLGLF_PIXELPACKRING_H

#include <ZolGLF/GL.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ZolGLF {

class GLFBO;

// An output device's read-back through pixel-pack buffers: each frame starts
// an asynchronous read of the bound read frame buffer into the next buffer of
// the ring and, one frame later, collects it, so the device never waits for
// the read it has just started. Used on the thread of the device's OpenGL
// context, with that context current.
class PixelPackRing
{
  public:
    // One buffer of the ring.
    struct Slot
    {
        enum State
        {
            Mapped = 1,
            Idle = 3
        };
        explicit Slot(GLuint name) : buffer(name) {}
        // Takes the state mutex, printing a wait of more than a millisecond.
        void lockState();
        void unlockState() { stateMutex.unlock(); }

        GLuint buffer;
        int state = Idle;            // guarded by stateMutex
        const GLFBO* fbo = nullptr;  // the object whose read is pending; guarded by stateMutex
        std::mutex stateMutex;
    };

    PixelPackRing() = default;
    PixelPackRing(const PixelPackRing&) = delete;
    PixelPackRing& operator=(const PixelPackRing&) = delete;

    // Adds count buffers of bytes each, of that usage.
    void create(size_t count, size_t bytes, GLenum usage);
    // Deletes every buffer (unmapping one left mapped).
    void destroy();

    // Reads width x height pixels of format and type from the bound read
    // frame buffer (fbo's) into the next buffer and returns it; with no buffer
    // prints "ERROR: pboData is NULL!" and returns null.
    Slot* start(const GLFBO* fbo, GLsizei width, GLsizei height, GLenum format, GLenum type);
    // Maps the buffer of a read started earlier and hands its pixels to use
    // (not when the map fails), then unmaps it and ends the object's external
    // read-back; also when use throws, which is passed on.
    static void collect(Slot* slot, const std::function<void(const void* pixels)>& use);

  private:
    std::deque<std::unique_ptr<Slot>> m_slots;
};

// The type a packed 10-bit format is read back with so that its first
// component lands in the lowest bits, the layout the host's converters take;
// any other type as it is.
GLenum readBackType(GLenum type);

} // namespace ZolGLF

#endif
