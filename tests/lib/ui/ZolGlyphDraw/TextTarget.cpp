/*
 * Gives the text tests a fresh context for each test and judges what they drew by its pixels.
 * SetUp() makes the context current, the test draws, inkOf() reduces the image to a rectangle of
 * inked pixels, and expectInkFills() compares that with a measured box. TearDown() also frees a
 * context that a test left current in place of its own.
 */
#include "TextTarget.h"

#include <algorithm>
#include <cfloat>

using ZolGlyphDraw::GlyphDraw;

Ink inkOf(const std::vector<ZolTest::RGBA8>& pixels, int width, int height)
{
    Ink ink;
    // The minimums start past the image and the maximums at -1, so the first inked pixel sets all
    // four.
    ink.minX = width;
    ink.minY = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const ZolTest::RGBA8& p = pixels[static_cast<size_t>(y) * width + x];
            if (p == ZolTest::RGBA8{}) continue;
            ++ink.pixels;
            ink.minX = std::min(ink.minX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxX = std::max(ink.maxX, x);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

void TextTarget::SetUp()
{
    target.clear(0, 0, 0, 0);
    text = GlyphDraw::newContext();
    GlyphDraw::setContext(text);
}

void TextTarget::TearDown()
{
    // Makes a context if none is current; it then differs from `text` and is freed at once.
    void* now = GlyphDraw::getContext();
    if (now != text) GlyphDraw::deleteContext(now);
    GlyphDraw::deleteContext(text);
}

bool isEmptyBox(const GlyphDraw::Box& b)
{
    // Measuring starts from inside-out limits, and text that adds nothing leaves them so. A box of
    // zero size is not empty in this sense.
    return b.min.x == FLT_MAX && b.min.y == FLT_MAX && b.max.x == -FLT_MAX && b.max.y == -FLT_MAX;
}

void expectInkFills(const Ink& ink, const GlyphDraw::Box& box, float dx, float dy, float slack)
{
    ASSERT_GT(ink.pixels, 0);
    EXPECT_GE(ink.minX, box.min.x + dx - slack);
    EXPECT_GE(ink.minY, box.min.y + dy - slack);
    // Ink positions are whole pixels and the last one is included, so its far edge lies at maxX +
    // 1: columns 10 to 19 end at 20 and are 10 wide.
    EXPECT_LE(ink.maxX + 1, box.max.x + dx + slack);
    EXPECT_LE(ink.maxY + 1, box.max.y + dy + slack);
    EXPECT_NEAR(ink.maxX + 1 - ink.minX, box.max.x - box.min.x, slack);
    EXPECT_NEAR(ink.maxY + 1 - ink.minY, box.max.y - box.min.y, slack);
}
