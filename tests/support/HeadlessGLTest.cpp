// The headless OpenGL helper: a context per thread, a frame buffer object
// drawn with immediate mode in pixel units and read back.
#include "ZolTest/HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using ZolTest::HeadlessGL;
using ZolTest::OffscreenTarget;
using ZolTest::RGBA8;

// Fills the pixel rectangle [x0, x1) x [y0, y1) with one colour.
void fillRect(float x0, float y0, float x1, float y1, float r, float g, float b)
{
    // Expects pixel units, as OffscreenTarget::bind() sets them up; the colour is always opaque.
    glColor4f(r, g, b, 1);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

TEST(HeadlessGL, CompatibilityContextOfAtLeast33)
{
    HeadlessGL gl;
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Version 3.3 gives 33 and 4.6 gives 46, so a newer context passes as well.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
}

TEST(HeadlessGL, PixelUnitsWithTheOriginAtTheBottomLeft)
{
    HeadlessGL gl;
    OffscreenTarget target(16, 8);
    target.clear(0, 0, 1, 1);
    // Covers columns 2 to 4 and rows 1 and 2, six pixels in all. The rectangle is off centre, so a
    // flipped or shifted projection would put red in the wrong place.
    fillRect(2, 1, 5, 3, 1, 0, 0);
    glFinish();

    const std::vector<RGBA8> pixels = target.pixels();
    ASSERT_EQ(pixels.size(), 16u * 8u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            const RGBA8 expected = inside ? RGBA8{255, 0, 0, 255} : RGBA8{0, 0, 255, 255};
            // The pixels come bottom row first, which matches y here without turning the rows
            // over.
            EXPECT_EQ(pixels[y * 16 + x], expected) << "at " << x << ", " << y;
        }
}

TEST(HeadlessGL, TwoTargetsKeepTheirOwnPixels)
{
    HeadlessGL gl;
    OffscreenTarget a(4, 4), b(4, 4);
    a.bind();
    a.clear(1, 0, 0, 1);
    b.bind();
    b.clear(0, 1, 0, 1);
    // Read only after b was cleared, so a clear that reached the wrong frame buffer would show.
    // Index 5 is pixel (1, 1) of the 4 by 4 target.
    EXPECT_EQ(a.pixels()[5], (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(b.pixels()[5], (RGBA8{0, 255, 0, 255}));
}

TEST(HeadlessGL, ThreadsDrawAtOnceInTheirOwnContexts)
{
    constexpr int threads = 4;
    // Sized before the threads start: each one writes only its own element, so no lock is needed
    // and no element moves.
    std::vector<std::vector<RGBA8>> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &results] {
            HeadlessGL gl;
            // Declared after the context and so destroyed before it, while its OpenGL objects can
            // still be deleted.
            OffscreenTarget target(32, 32);
            // Repeated rounds make it likelier that the threads draw at the same time.
            for (int round = 0; round < 20; ++round)
            {
                target.clear(0, 0, 0, 1);
                fillRect(t, t, t + 10.f, t + 10.f, 1, 1, 1);
            }
            results[t] = target.pixels();
        });
    // The results may be read only once all threads have ended.
    for (std::thread& w : workers) w.join();

    for (int t = 0; t < threads; ++t)
    {
        int lit = 0;
        for (int i = 0; i < 32 * 32; ++i) lit += results[t][i].r == 255;
        // The square is 10 by 10 pixels and, moved by at most 3, stays inside the 32 by 32 target,
        // so exactly 100 pixels are lit.
        EXPECT_EQ(lit, 100) << "thread " << t;
        EXPECT_EQ(results[t][(t + 5) * 32 + t + 5].r, 255) << "thread " << t;
    }
}

// Ending the first context releases the thread's EGL state; the second must set up all it needs
// again and still draw.
TEST(HeadlessGL, ANewContextOnTheSameThreadAfterTheFirstEnds)
{
    {
        HeadlessGL first;
    }
    HeadlessGL second;
    OffscreenTarget target(2, 2);
    target.clear(1, 1, 1, 1);
    EXPECT_EQ(target.pixels()[0], (RGBA8{255, 255, 255, 255}));
}

} // namespace
