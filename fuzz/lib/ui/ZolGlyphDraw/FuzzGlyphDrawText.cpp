// Text to measure and draw: the UTF-8 decoding, the line splitting and the
// fonts' answers for whatever characters come out, drawn into a small target
// of a headless OpenGL context. The first byte picks one of four point sizes.
#include <ZolGlyphDraw/ZolGlyphDraw.h>
#include <ZolTest/HeadlessGL.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

ZolTest::HeadlessGL* gl;
ZolTest::OffscreenTarget* target;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gl = new ZolTest::HeadlessGL;
    target = new ZolTest::OffscreenTarget(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ZolGlyphDraw::GlyphDraw;
    if (size < 1) return 0;
    // The text in a block of exactly its bytes and a NUL, so reading past it shows.
    std::unique_ptr<char[]> text(new char[size]);
    std::memcpy(text.get(), data + 1, size - 1);
    text[size - 1] = '\0';

    // A few sizes only: each size is a font whose glyph textures FTGL sizes
    // for the whole face, and the fonts stay for the next inputs.
    static const int sizes[] = {7, 12, 20, 31};
    GlyphDraw::size(sizes[data[0] % 4]);
    GlyphDraw::bounds(text.get());
    GlyphDraw::boundsNL(text.get(), 1.5f);
    GlyphDraw::writeAtNL(2, 2, text.get(), 1.0f);
    return 0;
}
