// Drawing and measuring lines of text, checked on real pixels.
#include "TextTarget.h"

#include <FTGL/ftgl.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using ZolGlyphDraw::GlyphDraw;

using WriteAt = TextTarget;

TEST_F(WriteAt, RedInkOnlyInsideTheBoundsMovedToTheOrigin)
{
    GlyphDraw::size(40);
    GlyphDraw::color(1, 0, 0, 1);
    GlyphDraw::writeAt(10, 10, "A");
    const GlyphDraw::Box box = GlyphDraw::bounds("A");

    // bounds() measures text as if it started at the origin, so the box has to be moved by the
    // drawing position.
    expectInkFills(ink(), box, 10, 10, 2);
    for (const ZolTest::RGBA8& p : target.pixels())
        if (p != ZolTest::RGBA8{})
        {
            ASSERT_TRUE(p.r > 0 && p.g == 0 && p.b == 0);
        }
}

TEST_F(WriteAt, EveryFormDrawsTheSamePixels)
{
    GlyphDraw::size(20);
    GlyphDraw::writeAt(5, 30, "Ag");
    const std::vector<ZolTest::RGBA8> reference = target.pixels();
    // Two blank images would compare equal, so the reference must hold some ink.
    ASSERT_GT(ink().pixels, 0);

    // The last form goes through the multi-line path, which for a single line must match writeAt()
    // pixel for pixel.
    const std::function<void()> forms[] = {
        [] { GlyphDraw::writeAt(5, 30, std::string("Ag")); },
        [] { GlyphDraw::writeAt(ZolMath::Vec2<float>(5, 30), "Ag"); },
        [] { GlyphDraw::writeAt(ZolMath::Vec2<float>(5, 30), std::string("Ag")); },
        [] { GlyphDraw::writeAtNL(5, 30, "Ag", 1.0f); },
    };
    for (const auto& draw : forms)
    {
        target.clear(0, 0, 0, 0);
        draw();
        EXPECT_EQ(target.pixels(), reference);
    }
}

TEST_F(WriteAt, NullTextDrawsNothingAndMakesNoContext)
{
    // Takes the fixture's context away, so the calls below start with none current and have to
    // handle null before they need one.
    GlyphDraw::setContext(nullptr);
    GlyphDraw::writeAt(10, 10, nullptr);
    EXPECT_EQ(GlyphDraw::writeAtNL(10, 10, nullptr, 1.0f), 0u);
    EXPECT_TRUE(isEmptyBox(GlyphDraw::bounds(nullptr)));
    EXPECT_TRUE(isEmptyBox(GlyphDraw::boundsNL(nullptr, 1.0f)));
    EXPECT_EQ(ink().pixels, 0);
    // Makes `text` current again, so TearDown() finds it and has nothing else to free.
    GlyphDraw::setContext(text);
}

TEST_F(WriteAt, StateOfTheOpenGLContextIsKept)
{
    // Both settings are switched off first so that text drawing, which blends textured glyphs,
    // would be caught leaving them on.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    GlyphDraw::color(1, 0, 0, 1);
    GlyphDraw::writeAt(10, 10, "x");

    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    // OpenGL stores matrices by column, so element 12 is the x translation. It would be 10 here if
    // the move to the drawing position had been left in place.
    EXPECT_EQ(modelView[12], 0.0f);
}

using Lines = TextTarget;

TEST_F(Lines, SecondLineDrawnOneLineStepFurtherUp)
{
    GlyphDraw::size(24);
    // The descender height is negative for this font, so subtracting it makes the step larger: an
    // ascender of 22 and a descender of -6 would give 22 + 12 = 34.
    const float step = GlyphDraw::globalAscenderHeight() - 2 * GlyphDraw::globalDescenderHeight();
    ASSERT_GT(step, 24.0f);

    EXPECT_EQ(GlyphDraw::writeAtNL(10, 10, "a\nb", 1.0f), 2u);
    const std::vector<ZolTest::RGBA8> twoLines = target.pixels();

    target.clear(0, 0, 0, 0);
    // Builds the same picture by hand, with "b" first so that its ink can be checked alone. "a" is
    // then added without clearing, and the result must equal the two-line image exactly.
    GlyphDraw::writeAt(10, 10 + step, "b");
    const Ink b = ink();
    expectInkFills(b, GlyphDraw::bounds("b"), 10, 10 + step, 2);
    GlyphDraw::writeAt(10, 10, "a");
    EXPECT_EQ(target.pixels(), twoLines);
}

TEST_F(Lines, LineCounts)
{
    // Empty lines are not counted, whether they are leading, trailing or in between: "a\n\nb"
    // gives 2 and "\na\n" gives 1.
    const struct
    {
        const char* text;
        size_t lines;
    } cases[] = {{"a\nb", 2}, {"a\n\nb", 2}, {"\na\n", 1}, {"", 0}, {"\n\n", 0}, {"one", 1}};
    for (const auto& c : cases) EXPECT_EQ(GlyphDraw::writeAtNL(0, 0, c.text, 1.0f), c.lines) << c.text;
}

TEST_F(Lines, BoundsReachOneLineStepBelowTheSecondLine)
{
    GlyphDraw::size(24);
    const float step = GlyphDraw::globalAscenderHeight() - 2 * GlyphDraw::globalDescenderHeight();
    const GlyphDraw::Box a = GlyphDraw::bounds("a");
    const GlyphDraw::Box b = GlyphDraw::bounds("b");
    const GlyphDraw::Box both = GlyphDraw::boundsNL("a\nb", 1.0f);

    // Measuring moves the second line's bottom down by one step: with a bottom of 0 and a step of
    // 34, min.y is -34. The top, below, is the higher of the two lines without any move.
    EXPECT_FLOAT_EQ(both.min.y, b.min.y - step);
    EXPECT_FLOAT_EQ(both.max.y, std::max(a.max.y, b.max.y));
    EXPECT_FLOAT_EQ(both.min.x, std::min(a.min.x, b.min.x));
    EXPECT_FLOAT_EQ(both.max.x, std::max(a.max.x, b.max.x));
    // One line gets no step, so the result is the same as from bounds().
    EXPECT_EQ(GlyphDraw::boundsNL("a", 1.0f), a);
    EXPECT_EQ(GlyphDraw::boundsNL(std::string("a\nb"), 1.0f), both);
    EXPECT_TRUE(isEmptyBox(GlyphDraw::boundsNL("", 1.0f)));
}

using Measuring = TextTarget;

// The wide characters the text decodes to are what FTGL measures.
TEST_F(Measuring, DecodedTextMeasuresAsFTGLsOwnBoxOfTheCharacters)
{
    GlyphDraw::size(30);
    // The context uses its built-in font while this one comes from the DejaVu Sans file; the exact
    // comparisons below need both to have the same metrics.
    FTTextureFont reference(dejaVuSans);
    // 72 dots per inch matches the context's rule of one pixel per point.
    reference.FaceSize(30, 72);
    // C3 A9 decodes to 0xC0 + 0x29 = 0xE9, and E2 82 AC to 0x2000 + 0x80 + 0x2C = 0x20AC. A lone
    // 0x80 is kept as it is. F5 starts a four-byte sequence and takes "b", the newline and "l"
    // with it; its top bits alone give 0x140000, above the limit, so one replacement character
    // stands for all four bytes.
    const struct
    {
        const char* text;
        std::wstring wide;
    } cases[] = {{"\xC3\xA9", {0xE9}},
                 {"\x80", {0x80}},
                 {"x\xE2\x82\xAC", {'x', 0x20AC}},
                 {"AV", L"AV"},
                 {"a\xF5" "b\nl", {'a', 0xFFFD}}};  // beyond U+10FFFF: FTGL's maps would crash
    for (const auto& c : cases)
    {
        // -1 measures up to the terminating zero, and the two default points mean starting at the
        // origin with no extra spacing.
        const FTBBox expected = reference.BBox(c.wide.c_str(), -1, FTPoint(), FTPoint());
        const GlyphDraw::Box box = GlyphDraw::bounds(c.text);
        EXPECT_EQ(box.min.x, expected.Lower().Xf()) << c.text;
        EXPECT_EQ(box.min.y, expected.Lower().Yf()) << c.text;
        EXPECT_EQ(box.max.x, expected.Upper().Xf()) << c.text;
        EXPECT_EQ(box.max.y, expected.Upper().Yf()) << c.text;
        EXPECT_EQ(GlyphDraw::bounds(std::string(c.text)), box);
    }
}

TEST_F(Measuring, TextCutShortInsideASequenceReadsNothingPastItsEnd)
{
    // 0xE2 announces two more bytes, but only one comes before the terminator. The array is
    // allocated at exactly 4 bytes, so a decoder that skipped the terminator would read outside
    // it, where a memory checker can notice.
    std::unique_ptr<char[]> exact(new char[4]{'a', '\xE2', '\x82', '\0'});
    const GlyphDraw::Box box = GlyphDraw::bounds(exact.get());
    EXPECT_FALSE(isEmptyBox(box));
    GlyphDraw::writeAt(10, 10, exact.get());
    EXPECT_GT(ink().pixels, 0);
}

} // namespace
