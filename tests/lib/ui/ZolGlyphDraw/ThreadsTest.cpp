// Threads drawing at once, each with its own OpenGL context, text context and
// FreeType library, draw what one thread alone draws.
#include "TextTarget.h"

#include <thread>

namespace {

using ZolGlyphDraw::GlyphDraw;

// What one worker draws: its own size, colour and font, several times over.
std::vector<ZolTest::RGBA8> drawScene(int worker)
{
    // The OpenGL context is declared first, so it is current on this thread before the target and
    // the text context are made, and it is destroyed last, after the target.
    ZolTest::HeadlessGL gl;
    ZolTest::OffscreenTarget target(256, 128);
    void* text = GlyphDraw::newContext();
    GlyphDraw::setContext(text);
    // Workers 0 to 3 draw at sizes 16, 22, 28 and 34, and odd ones also switch colour and font, so
    // state leaking between threads would change the pixels.
    GlyphDraw::size(16 + 6 * worker);
    GlyphDraw::color(worker % 2 ? 1.0f : 0.0f, 0.5f, worker % 2 ? 0.0f : 1.0f, 1.0f);
    if (worker % 2) GlyphDraw::init(dejaVuSansMono);
    // Each round starts from a cleared target, so the result is that of a single round, while the
    // repeats give the threads more time to overlap.
    for (int round = 0; round < 10; ++round)
    {
        target.clear(0, 0, 0, 0);
        GlyphDraw::writeAtNL(5, 10, "Threads\n\xC3\xA9t\xC3\xA9 " + std::to_string(worker), 1.0f);
    }
    std::vector<ZolTest::RGBA8> pixels = target.pixels();
    GlyphDraw::deleteContext(text);
    return pixels;
}

TEST(Threads, DrawingAtOnceGivesTheSamePixelsAsOneThread)
{
    constexpr int workers = 4;
    std::vector<std::vector<ZolTest::RGBA8>> alone(workers), together(workers);
    // Joining inside the loop keeps one scene running at a time, yet still on a fresh thread.
    for (int w = 0; w < workers; ++w) std::thread([&, w] { alone[w] = drawScene(w); }).join();

    std::vector<std::thread> threads;
    // The worker number is captured by value because the loop goes on changing it, and each thread
    // writes its own preallocated element, so no lock is needed.
    for (int w = 0; w < workers; ++w) threads.emplace_back([&, w] { together[w] = drawScene(w); });
    for (std::thread& t : threads) t.join();

    for (int w = 0; w < workers; ++w)
    {
        EXPECT_GT(inkOf(alone[w], 256, 128).pixels, 0) << w;
        EXPECT_TRUE(together[w] == alone[w]) << "worker " << w;
    }
    // Two workers must differ, or equal pictures above would prove nothing.
    EXPECT_FALSE(alone[0] == alone[1]);
}

TEST(Threads, EachThreadHasItsOwnCurrentContext)
{
    ZolTest::HeadlessGL gl;
    void* mine = GlyphDraw::newContext();
    GlyphDraw::setContext(mine);
    GlyphDraw::size(30);
    void* theirs = nullptr;
    int theirSize = 0;
    std::thread([&] {
        theirs = GlyphDraw::getContext();
        theirSize = GlyphDraw::size();
        GlyphDraw::deleteContext(theirs);
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirSize, 12);
    EXPECT_EQ(GlyphDraw::size(), 30);
    GlyphDraw::deleteContext(mine);
}

} // namespace
