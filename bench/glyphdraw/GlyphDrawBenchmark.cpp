// Drawing and measuring a 40-character line: ZolGlyphDraw's writeAt and
// bounds beside FTGL's own Render and BBox of the same wide string with the
// same font file and size, in one headless OpenGL context. Each iteration is
// a batch of lines ended with glFinish, so drawing is timed to the pixels.
#include <ZolGlyphDraw/ZolGlyphDraw.h>
#include <ZolTest/HeadlessGL.h>

#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using ZolGlyphDraw::GlyphDraw;

const char* const fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const line = "The quick brown fox jumps over a lazy do";  // 40 characters
const wchar_t* const wideLine = L"The quick brown fox jumps over a lazy do";
const int pointSize = 24;
const int batch = 64;

// The OpenGL context, its target and both fonts, made once and kept warm
// (every glyph of the line already in the fonts' textures).
struct Scene
{
    Scene() : target(640, 64), reference(fontFile)
    {
        GlyphDraw::init(fontFile);
        GlyphDraw::size(pointSize);
        GlyphDraw::color(1, 1, 1, 1);
        reference.FaceSize(pointSize, 72);
        reference.Depth(20);
        reference.CharMap(FT_ENCODING_UNICODE);
        GlyphDraw::writeAt(0, 20, line);
        reference.Render(wideLine, -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
        glFinish();
    }
    ZolTest::HeadlessGL gl;
    ZolTest::OffscreenTarget target;
    FTTextureFont reference;
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_WriteAt(benchmark::State& state)
{
    scene();
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i) GlyphDraw::writeAt(0, 20, line);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_FTGLRender(benchmark::State& state)
{
    FTTextureFont& font = scene().reference;
    glColor4f(1, 1, 1, 1);
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
        {
            glPushMatrix();
            glTranslatef(0, 20, 0);
            font.Render(wideLine, -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
            glPopMatrix();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_Bounds(benchmark::State& state)
{
    scene();
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(GlyphDraw::bounds(line));
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_FTGLBBox(benchmark::State& state)
{
    FTTextureFont& font = scene().reference;
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(font.BBox(wideLine, -1, FTPoint(), FTPoint()));
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}

// llvmpipe rasterises on threads of its own: wall time is what counts.
BENCHMARK(BM_WriteAt)->UseRealTime();
BENCHMARK(BM_FTGLRender)->UseRealTime();
BENCHMARK(BM_Bounds)->UseRealTime();
BENCHMARK(BM_FTGLBBox)->UseRealTime();

} // namespace
