#ifndef ZOLGLYPHDRAW_TEST_TEXTTARGET_H
#define ZOLGLYPHDRAW_TEST_TEXTTARGET_H

#include <ZolGlyphDraw/ZolGlyphDraw.h>
#include <ZolTest/HeadlessGL.h>

#include <gtest/gtest.h>

#include <vector>

// Where ink landed: the pixel rectangle [minX, maxX] x [minY, maxY]
// (bottom-up rows) holding every pixel that is not transparent black.
struct Ink
{
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    int pixels = 0;
};

Ink inkOf(const std::vector<ZolTest::RGBA8>& pixels, int width, int height);

// A test with an OpenGL context current, a 256 x 128 target cleared to
// transparent black and bound, and a text context of its own made current.
// The text context is freed at the end while the OpenGL context still lives;
// a test that frees it itself sets `text` to null.
class TextTarget : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    Ink ink() { return inkOf(target.pixels(), target.width(), target.height()); }

    ZolTest::HeadlessGL gl;
    ZolTest::OffscreenTarget target{256, 128};
    void* text = nullptr;
};

// The ink lies inside the box moved by (dx, dy), within `slack` pixels, and
// fills it to within `slack` in width and height.
void expectInkFills(const Ink& ink, const ZolGlyphDraw::GlyphDraw::Box& box, float dx, float dy, float slack);

// The empty box, as measuring reports it.
bool isEmptyBox(const ZolGlyphDraw::GlyphDraw::Box& b);

constexpr const char* dejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* dejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

#endif
