// The glyphdraw module against the renderer called from C++: the same boxes,
// the same ink, and the module's own argument handling.

#include "LoadedModule.h"
#include "ScriptedModules.h"

#include "exec/Vector.h"
#include "types/FixedArray.h"

#include <ZolGlyphDraw/ZolGlyphDraw.h>
#include <ZolTest/HeadlessGL.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace QzTest {

namespace {

using ZolGlyphDraw::GlyphDraw;
using Box = GlyphDraw::Box;
using Vec2 = Vector<float, 2>;

// Calls the glyphdraw module's functions through native calls and compares what they return or
// draw with the renderer called directly from C++. Boxes and lengths are compared as exact floats,
// and ink by reading back the pixels of an offscreen target. The fixture supplies the GL context,
// builds argument nodes and turns outcomes into plain numbers, checking for an error on the way.
// Size and colour are set by static calls and outlast a single draw, so the tests set them before
// the measurements or drawings that depend on them. The last test repeats the main checks from
// script source, without the fixture.
class GlyphDrawModuleTest : public LoadedModule
{
  protected:
    GlyphDrawModuleTest() : LoadedModule("glyphdraw") {}

    Node* vec2(float x, float y) { return builder.constantOf(context->vec2fType, Vec2{{x, y}}); }
    // Copies the N floats into a vector constant. N of 3 picks the vec3f type and any other N
    // picks vec4f, so use it with 3 or 4.
    template <int N>
    Node* vec(std::array<float, N> v)
    {
        Vector<float, N> value;
        std::memcpy(value.elements, v.data(), sizeof value.elements);
        return builder.constantOf(N == 3 ? context->vec3fType : context->vec4fType, value);
    }
    static std::array<float, 4> corners(const Box& b) { return {b.min.x, b.min.y, b.max.x, b.max.y}; }
    // Reads a returned box as four floats in the order corners() uses: min x, min y, max x, max y.
    // A null array leaves four zeros, so the caller's comparison still runs after the error has
    // been recorded.
    std::array<float, 4> box(const Outcome& outcome)
    {
        EXPECT_EQ(outcome.error, "");
        std::array<float, 4> out{};
        const auto* array = static_cast<const FixedArray*>(outcome.value._Pointer);
        if (array) std::memcpy(out.data(), array->data(), sizeof out);
        return out;
    }
    // Reads the float member of the value, so it fits just the functions that return a float;
    // counts are read through _int instead.
    float number(const Outcome& outcome)
    {
        EXPECT_EQ(outcome.error, "");
        return outcome.value._float;
    }

    // Declared before the target because members are built in this order and destroyed in reverse:
    // the context is there before the target is made and until after it is gone.
    ZolTest::HeadlessGL gl;
    ZolTest::OffscreenTarget target{160, 64};
};

TEST_F(GlyphDrawModuleTest, SizeAndBoxesAreTheRenderers)
{
    // With an argument the call sets the size, and without one it reads the size back.
    call("size", {integer(24)});
    EXPECT_EQ(call("size", {}).value._int, 24);
    GlyphDraw::size(24);

    EXPECT_EQ(box(call("bounds", {string("A")})), corners(GlyphDraw::bounds("A")));
    const std::array<float, 4> a = box(call("bounds", {string("A")}));
    EXPECT_LE(a[0], a[2]);
    // Exact equality holds because both sides subtract the same two floats.
    EXPECT_EQ(number(call("width", {string("A")})), a[2] - a[0]);
    EXPECT_EQ(number(call("height", {string("A")})), a[3] - a[1]);

    // The module is given "a\r\nb" and must match "a\nb" here, so the return adds no width.
    // Leaving out the second argument must equal a spacing of 1.
    const Box lines = GlyphDraw::boundsNL("a\nb", 1.0f);
    EXPECT_EQ(box(call("boundsNL", {string("a\r\nb")})), corners(lines));
    EXPECT_EQ(box(call("boundsNL", {string("a\nb"), real(2.0f)})), corners(GlyphDraw::boundsNL("a\nb", 2.0f)));
    EXPECT_EQ(number(call("widthNL", {string("a\nb")})), lines.max.x - lines.min.x);
    EXPECT_EQ(number(call("heightNL", {string("a\nb")})), lines.max.y - lines.min.y);

    // The empty box measures 0 in both directions.
    for (const char* f : {"width", "height", "widthNL", "heightNL"})
        EXPECT_EQ(number(call(f, {string("")})), 0.0f) << f;

    EXPECT_GT(number(call("ascenderHeight", {})), 0.0f);
    EXPECT_LT(number(call("descenderDepth", {})), 0.0f);
}

TEST_F(GlyphDrawModuleTest, LineCountsOfTheVectorForm)
{
    // An empty line between others counts, so "a\n\nb" is 3 lines, while newlines at the end do
    // not, so "a\nb\n\n" is 2. Spacing leaves the count alone.
    EXPECT_EQ(call("writeAtNL", {vec2(4, 4), string("a\n\nb")}).value._int, 3);
    EXPECT_EQ(call("writeAtNL", {vec2(4, 4), string("a\nb\n\n")}).value._int, 2);
    EXPECT_EQ(call("writeAtNL", {vec2(4, 4), string("a\nb"), real(1.5f)}).value._int, 2);
}

TEST_F(GlyphDrawModuleTest, InkWhereTheRendererDrawsIt)
{
    target.bind();
    // Clears to opaque white before drawing, so an image holds the ink of its own draw and two
    // images can be compared whole.
    auto drawn = [&](auto draw) {
        target.clear(1, 1, 1, 1);
        draw();
        return target.pixels();
    };
    const auto expected = drawn([] { GlyphDraw::writeAt(10, 20, "Ag"); });
    // Guards the comparisons below: if nothing were drawn at all, blank images would still equal
    // each other.
    ASSERT_NE(expected, drawn([] {}));
    EXPECT_EQ(drawn([&] { call("writeAt", {real(10), real(20), string("Ag")}); }), expected);
    EXPECT_EQ(drawn([&] { call("writeAt", {vec2(10, 20), string("Ag")}); }), expected);

    // The renderer gets the text as the module should pass it on: "a\r\n\r\nb\n" loses its returns
    // and its last newline, and the empty line becomes a single space.
    const auto lines = drawn([] { GlyphDraw::writeAtNL(10, 8, "a\n \nb", 1.0f); });
    EXPECT_EQ(drawn([&] { call("writeAtNL", {real(10), real(8), string("a\r\n\r\nb\n")}); }), lines);

    // Colours: three components give opaque ink, four give all four.
    GlyphDraw::color(1, 0, 0, 1);
    const auto red = drawn([] { GlyphDraw::writeAt(10, 20, "Ag"); });
    EXPECT_EQ(drawn([&] {
                  call("color", {real(1), real(0), real(0)});
                  call("writeAt", {real(10), real(20), string("Ag")});
              }),
              red);
    EXPECT_EQ(drawn([&] {
                  call("color", {vec<3>({1, 0, 0})});
                  call("writeAt", {real(10), real(20), string("Ag")});
              }),
              red);
    // An alpha of 0.5 differs from the 1 that three components give, so a fourth component lost on
    // the way can show in the pixels.
    GlyphDraw::color(0, 0, 1, 0.5f);
    const auto blue = drawn([] { GlyphDraw::writeAt(10, 20, "Ag"); });
    EXPECT_EQ(drawn([&] {
                  call("color", {vec<4>({0, 0, 1, 0.5f})});
                  call("writeAt", {real(10), real(20), string("Ag")});
              }),
              blue);
}

TEST_F(GlyphDrawModuleTest, NilTextRaisesBeforeTheRendererIsCalled)
{
    for (const char* f : {"bounds", "width", "widthNL", "init"})
        EXPECT_EQ(call(f, {nilString()}).error, "nil argument to function") << f;
    // The position is valid here, so the error can come from the text alone.
    EXPECT_EQ(call("writeAt", {vec2(0, 0), nilString()}).error, "nil argument to function");
}

TEST_F(GlyphDrawModuleTest, InitFormsKeepAFont)
{
    // Width must be above 0 after init with a font file and again after init without arguments,
    // which shows that a font is in place both times. The first form needs the named file on the
    // machine.
    call("size", {integer(18)});
    EXPECT_EQ(call("init", {string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}).error, "");
    EXPECT_GT(number(call("width", {string("A")})), 0.0f);
    EXPECT_EQ(call("init", {}).error, "");
    EXPECT_GT(number(call("width", {string("A")})), 0.0f);
}

// Scripts that require the module, run where the GL context is current.
TEST(GlyphDrawScriptTest, ScriptsMeasureDrawAndCatch)
{
    ZolTest::HeadlessGL gl;
    ZolTest::OffscreenTarget target{160, 64};
    ScriptedModules scripts;
    // The value of a script is that of its last statement, here the size read back.
    EXPECT_EQ(scripts.eval("require glyphdraw; glyphdraw.size(24); glyphdraw.size();")._int, 24);
    GlyphDraw::size(24);
    const Box a = GlyphDraw::bounds("A");
    EXPECT_EQ(scripts.eval("glyphdraw.width(\"A\");")._float, a.max.x - a.min.x);
    // The doubled backslash hands the script a backslash and an n, which its own string literal
    // then turns into a newline.
    EXPECT_EQ(scripts.eval("glyphdraw.writeAtNL(math.vec2f(0.0, 0.0), \"a\\n\\nb\");")._int, 3);
    EXPECT_EQ(scripts.eval("glyphdraw.writeAtNL(math.vec2f(0.0, 0.0), \"a\\nb\\n\\n\");")._int, 2);
    // r stays empty unless the call raises, so the comparison also fails when no exception comes.
    EXPECT_EQ(scripts.text("string r = \"\"; try { glyphdraw.width(nil); } catch (exception e) { r = string(e); } r;"),
              "exception: \"nil argument to function\"");
}

} // namespace

} // namespace QzTest
