#ifndef ZOL_TEST_HEADLESSGL_H
#define ZOL_TEST_HEADLESSGL_H

#include <cstdint>
#include <vector>

namespace ZolTest {

// An OpenGL compatibility context of Mesa's software renderer through EGL's
// surfaceless platform (no window system). It is current on the thread that
// made it for as long as it lives; each thread that draws makes its own.
// Throws std::runtime_error when EGL cannot give one.
class HeadlessGL
{
  public:
    enum Version
    {
        Compatibility33, // a 3.3 compatibility context (Mesa gives 4.5)
        DefaultVersion   // no version asked for: what Mesa's extensions allow
    };

    explicit HeadlessGL(Version version = Compatibility33);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Makes the context current again on the calling thread (the thread that
    // made it, or any thread once it is no longer current elsewhere).
    void makeCurrent();

  private:
    void* m_context;
};

// One pixel as read back: 8 bits per channel.
struct RGBA8
{
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA8& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const RGBA8& o) const { return !(*this == o); }
};

// A width x height RGBA8 frame buffer object in the current context. bind()
// makes it the draw target with one unit per pixel: the viewport covers it,
// the projection maps (0, 0) to its bottom-left pixel corner and (width, height)
// to its top right, the model-view matrix is the identity. Needs its context
// current when it is made, bound, read and destroyed.
class OffscreenTarget
{
  public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    void bind();
    void clear(float r, float g, float b, float a);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Every pixel, row y = 0 (the bottom) first.
    std::vector<RGBA8> pixels();

  private:
    int m_width;
    int m_height;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
};

} // namespace ZolTest

#endif
