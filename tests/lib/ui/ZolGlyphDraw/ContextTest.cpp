// Text contexts: their defaults, the fonts they keep, and switching between
// them.
#include "FaceOpenings.h"
#include "TextTarget.h"

#include <functional>

namespace {

using ZolGlyphDraw::GlyphDraw;
using Contexts = TextTarget;

TEST_F(Contexts, AFreshContext)
{
    EXPECT_EQ(GlyphDraw::size(), 12);
    const GlyphDraw::Box box = GlyphDraw::bounds("A");
    EXPECT_FALSE(isEmptyBox(box));
    // At 72 dots per inch, 12 points are 12 pixels; the half pixel allows for rounding.
    EXPECT_LT(box.max.y, 12.5f) << "one point is one pixel";

    GlyphDraw::writeAt(10, 10, "A");
    for (const ZolTest::RGBA8& p : target.pixels())
        if (p != ZolTest::RGBA8{})
        {
            // Smoothed edges are only partly covered, so alpha may have many values, but black ink
            // leaves the colour channels at 0.
            ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a > 0) << "opaque black";
        }
    // Without this check a blank target would pass the loop above.
    EXPECT_GT(ink().pixels, 0);
}

TEST_F(Contexts, ColourForms)
{
    // Ink is blended by its alpha onto transparent black. Red at alpha 0.5 therefore leaves 0.5 *
    // 1 = 128 in red and 0.5 * 0.5 = 0.25, which is 64, in alpha.
    const struct
    {
        const char* what;
        std::function<void()> set;
        ZolTest::RGBA8 ink;
    } cases[] = {
        {"four floats", [] { GlyphDraw::color(0, 1, 0, 1); }, {0, 255, 0, 255}},
        {"Vec3 is opaque", [] { GlyphDraw::color(ZolMath::Vec3<float>(0, 0, 1)); }, {0, 0, 255, 255}},
        {"Vec4 keeps its alpha", [] { GlyphDraw::color(ZolMath::Vec4<float>(1, 0, 0, 0.5f)); }, {128, 0, 0, 64}},
    };
    // A large size makes the stem several pixels wide, so its middle is clear of the smoothed
    // edges.
    GlyphDraw::size(60);
    for (const auto& c : cases)
    {
        target.clear(0, 0, 0, 0);
        c.set();
        GlyphDraw::writeAt(10, 10, "I");  // a solid stem: its middle is fully inked
        const Ink stem = ink();
        // Rows are 256 pixels wide, so the index is row * 256 + column, taken at the centre of the
        // inked rectangle.
        const ZolTest::RGBA8 middle = target.pixels()[((stem.minY + stem.maxY) / 2) * 256 + (stem.minX + stem.maxX) / 2];
        EXPECT_NEAR(middle.r, c.ink.r, 1) << c.what;
        EXPECT_NEAR(middle.g, c.ink.g, 1) << c.what;
        EXPECT_NEAR(middle.b, c.ink.b, 1) << c.what;
        EXPECT_NEAR(middle.a, c.ink.a, 1) << c.what;
    }
}

TEST_F(Contexts, ASizeIsLoadedOnce)
{
    // The context made in SetUp() has already opened its face for size 12, so only later openings
    // count.
    const size_t before = faceOpeningCount();
    GlyphDraw::size(20);
    GlyphDraw::size(20);
    EXPECT_EQ(faceOpeningCount(), before + 1);
    EXPECT_EQ(GlyphDraw::size(), 20);
    // Going back to 12 must find the font kept for that size and open nothing.
    GlyphDraw::size(12);
    EXPECT_EQ(faceOpeningCount(), before + 1) << "size 12 was made with the context";
    // Checks that the small font is really in use again: at size 20 the letter would reach above
    // 12.5.
    EXPECT_LT(GlyphDraw::bounds("A").max.y, GlyphDraw::size() + 0.5f);
}

TEST_F(Contexts, ANegativeSizeIsIgnored)
{
    GlyphDraw::size(30);
    const GlyphDraw::Box box = GlyphDraw::bounds("A");
    GlyphDraw::size(-5);
    EXPECT_EQ(GlyphDraw::size(), 30);
    // The equal box shows that the font was left alone as well as the stored number.
    EXPECT_EQ(GlyphDraw::bounds("A"), box);
}

TEST_F(Contexts, AfterClearNothingMeasuresAndDrawingUsesTheBuiltInFont)
{
    GlyphDraw::size(30);
    const GlyphDraw::Box builtIn = GlyphDraw::bounds("W");
    GlyphDraw::init(dejaVuSansMono);
    // The two fonts must differ here, or the later comparison with builtIn could not tell which
    // one was drawn.
    ASSERT_NE(GlyphDraw::bounds("W"), builtIn);

    GlyphDraw::clear();
    // Measuring does not load a font to replace the cleared one; it reports the empty box.
    EXPECT_TRUE(isEmptyBox(GlyphDraw::bounds("W")));
    EXPECT_TRUE(isEmptyBox(GlyphDraw::boundsNL("W\nW", 1.0f)));

    GlyphDraw::writeAt(10, 10, "W");
    // Drawing has loaded the built-in font, and at size 30: the size outlives clear() although the
    // fonts do not.
    EXPECT_EQ(GlyphDraw::bounds("W"), builtIn);
    const Ink drawn = ink();
    // maxX is the last inked column, so the width in pixels is one more than the difference.
    EXPECT_NEAR(drawn.maxX + 1 - drawn.minX, builtIn.max.x - builtIn.min.x, 2);
}

TEST_F(Contexts, SettingTheCurrentContextAgainChangesNothing)
{
    GlyphDraw::size(18);
    GlyphDraw::setContext(text);
    EXPECT_EQ(GlyphDraw::getContext(), text);
    EXPECT_EQ(GlyphDraw::size(), 18);
    // Deleting null does nothing; in particular it does not stand for the current context.
    GlyphDraw::deleteContext(nullptr);
    EXPECT_EQ(GlyphDraw::getContext(), text);
}

TEST_F(Contexts, AfterSetContextNullTheNextOperationMakesAFreshContext)
{
    GlyphDraw::size(18);
    GlyphDraw::setContext(nullptr);
    // With no context current, this query creates one, which has the default size.
    EXPECT_EQ(GlyphDraw::size(), 12);
    void* fresh = GlyphDraw::getContext();
    EXPECT_NE(fresh, text);
    // The test has to free this context itself, because TearDown() frees only the current one and
    // `text`.
    GlyphDraw::deleteContext(fresh);
    GlyphDraw::setContext(text);
    EXPECT_EQ(GlyphDraw::size(), 18);
}

TEST_F(Contexts, DeletingTheCurrentContextLeavesTheThreadWithoutOne)
{
    GlyphDraw::size(18);
    GlyphDraw::color(1, 0, 0, 1);
    GlyphDraw::deleteContext(text);
    // Keeps TearDown() from freeing the context twice. The fresh context made below is current by
    // then and is freed there.
    text = nullptr;

    EXPECT_EQ(GlyphDraw::size(), 12) << "a fresh context";
    GlyphDraw::writeAt(10, 10, "A");
    for (const ZolTest::RGBA8& p : target.pixels())
        if (p != ZolTest::RGBA8{})
        {
            // Red was set in the deleted context, so a red pixel would mean that its colour had
            // leaked into the new one.
            ASSERT_EQ(p.r, 0) << "drawn in the fresh context's black";
        }
}

TEST_F(Contexts, TwoTargetsKeepTheirFontsAndColoursApart)
{
    ZolTest::OffscreenTarget other(256, 128);
    void* second = GlyphDraw::newContext();
    EXPECT_NE(GlyphDraw::getContext(), second) << "a new context is not made current";

    // These two calls still apply to `text`, since newContext() did not switch to the second
    // context.
    GlyphDraw::size(40);
    GlyphDraw::color(1, 0, 0, 1);
    GlyphDraw::setContext(second);
    GlyphDraw::init(dejaVuSansMono);
    GlyphDraw::size(20);
    GlyphDraw::color(0, 0, 1, 1);

    // The target and the text context are chosen separately, so both have to be switched before
    // drawing.
    target.bind();
    GlyphDraw::setContext(text);
    GlyphDraw::writeAt(10, 10, "W");
    const GlyphDraw::Box first = GlyphDraw::bounds("W");
    other.bind();
    // SetUp() cleared only its own target.
    other.clear(0, 0, 0, 0);
    GlyphDraw::setContext(second);
    GlyphDraw::writeAt(10, 10, "W");
    const GlyphDraw::Box mono = GlyphDraw::bounds("W");

    const Ink red = inkOf(target.pixels(), 256, 128);
    const Ink blue = inkOf(other.pixels(), 256, 128);
    expectInkFills(red, first, 10, 10, 2);
    expectInkFills(blue, mono, 10, 10, 2);
    // The colours share no channel, so one foreign pixel in either target is enough to fail.
    for (const ZolTest::RGBA8& p : target.pixels()) ASSERT_EQ(p.b, 0);
    for (const ZolTest::RGBA8& p : other.pixels()) ASSERT_EQ(p.r, 0);

    // Switching away first means the deleted context is not the current one, and the size read
    // next comes from the surviving one.
    GlyphDraw::setContext(text);
    GlyphDraw::deleteContext(second);
    EXPECT_EQ(GlyphDraw::size(), 40);
}

} // namespace
