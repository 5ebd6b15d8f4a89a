/*
 * Draws and measures text through FTGL with state held per thread. A public call fetches the
 * thread's context from a pthread slot, making one on first use, then looks up a font in it by
 * path and point size. Drawing and the ascender and descender queries load the built-in font when
 * that lookup fails, while measuring returns the empty box. Text is decoded into a per-thread wide
 * buffer just before FTGL reads it.
 */
#include "ZolGlyphDraw/ZolGlyphDraw.h"

#include "BuiltinFont.h"
#include "FreeTypeReady.h"
#include "GlyphDrawContext.h"
#include "ThreadKey.h"
#include "Utf8.h"

#include <ZolExc/Throw.h>
#include <ZolUtil/Path.h>
#include <lattix/tokenize.h>

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <vector>

namespace ZolGlyphDraw {

namespace {

pthread_key_t threadKey;
pthread_once_t threadInit = PTHREAD_ONCE_INIT;
bool haveKey = false;

void thread_once() { haveKey = createThreadKey(threadKey, "ZolGlyphDraw::thread_once", __FILE__, __LINE__); }

bool keyReady()
{
    pthread_once(&threadInit, thread_once);
    return haveKey;
}

// The calling thread's current context, made and set first when the slot is
// empty; null only when there is no thread key.
GlyphDrawContext* current()
{
    if (!keyReady()) return nullptr;
    auto* ctx = static_cast<GlyphDrawContext*>(pthread_getspecific(threadKey));
    if (!ctx)
    {
        // newContext leaves the slot alone, so the new context has to be stored here. The key has
        // no destructor, so the context stays allocated until deleteContext is called on it.
        ctx = static_cast<GlyphDrawContext*>(GlyphDraw::newContext());
        pthread_setspecific(threadKey, ctx);
    }
    return ctx;
}

// A texture font from a file or from memory; null when the thread has no
// FreeType library to open it with.
template <typename... Source>
std::unique_ptr<FTTextureFont> makeFont(Source... source)
{
    if (!freeTypeReady()) return nullptr;
    return std::make_unique<FTTextureFont>(source...);
}

// Sets the size of a font that opened; FTGL would dereference the missing face
// of one that did not.
void setFaceSize(FTTextureFont& font, int points)
{
    // At 72 dots per inch a point equals a pixel: 12 points give 12 * 72 / 72 = 12 pixels.
    if (!font.Error()) font.FaceSize(points, 72);
}

// The built-in font at the context's size becomes current.
void initBuiltin(GlyphDrawContext& ctx)
{
    // The path is cleared before the slot is taken, because currentSlot keys on it and the
    // built-in font lives under the empty path.
    ctx.fontPath.clear();
    std::unique_ptr<FTTextureFont>& slot = ctx.currentSlot();
    // Bytes that were not a font, read into this slot, give way to the built-in font.
    if (!slot || slot->Error())
    {
        slot = makeFont(builtinFont, static_cast<size_t>(builtinFontSize));
        if (slot) setFaceSize(*slot, ctx.pointSize);
    }
    ctx.initialised = true;
}

// The current font, loading the built-in one first when it is missing.
FTTextureFont* drawingFont(GlyphDrawContext& ctx)
{
    // initBuiltin also clears the font path, so a context whose named font is unusable stays on
    // the built-in one afterwards. The second lookup can still give null, when there is no
    // FreeType library or the font did not open.
    if (!ctx.currentFont()) initBuiltin(ctx);
    return ctx.currentFont();
}

// Shared by bounds and writeAt to save allocations; each call overwrites it, so nothing may keep a
// pointer into it.
thread_local std::wstring wideText;

const GlyphDraw::Box emptyBox(ZolMath::Vec2<float>(FLT_MAX, FLT_MAX), ZolMath::Vec2<float>(-FLT_MAX, -FLT_MAX));
const GlyphDraw::Box infiniteBox(ZolMath::Vec2<float>(-FLT_MAX, -FLT_MAX), ZolMath::Vec2<float>(FLT_MAX, FLT_MAX));

bool isEmpty(const GlyphDraw::Box& b) { return b.min.x > b.max.x || b.min.y > b.max.y; }

// Grows r to the union of both boxes: (0, -3)-(30, 9) and (0, -21)-(20, 9) give (0, -21)-(30, 9).
// An infinite box absorbs any other, and an empty r is replaced outright.
void extend(GlyphDraw::Box& r, const GlyphDraw::Box& l)
{
    if (r == infiniteBox) return;
    if (l == infiniteBox || isEmpty(r))
    {
        r = l;
        return;
    }
    r.min = ZolMath::Vec2<float>(std::min(r.min.x, l.min.x), std::min(r.min.y, l.min.y));
    r.max = ZolMath::Vec2<float>(std::max(r.max.x, l.max.x), std::max(r.max.y, l.max.y));
}

// Ascender - 2 x descender of the font: the distance from one line to the next.
double lineStep(FTTextureFont* font) { return font->Ascender() - 2.0 * font->Descender(); }

} // namespace

FTTextureFont* GlyphDrawContext::currentFont() const
{
    // find is used instead of operator[] so that a lookup adds no entry. A slot can exist yet be
    // empty or hold a font that failed, and both count as missing.
    const auto path = fonts.find(fontPath);
    if (path == fonts.end()) return nullptr;
    const auto font = path->second.find(pointSize);
    if (font == path->second.end() || !font->second || font->second->Error()) return nullptr;
    return font->second.get();
}

GlyphDraw::Exception::Exception() : ZolExc::Exception("glyphdraw::Exception: ") {}
GlyphDraw::Exception::~Exception() noexcept = default;

void* GlyphDraw::newContext()
{
    keyReady();
    auto ctx = std::make_unique<GlyphDrawContext>();
    initBuiltin(*ctx);
    return ctx.release();
}

void* GlyphDraw::getContext() { return current(); }

void GlyphDraw::setContext(void* ctx)
{
    if (keyReady() && pthread_getspecific(threadKey) != ctx) pthread_setspecific(threadKey, ctx);
}

void GlyphDraw::deleteContext(void* ctx)
{
    if (!ctx) return;
    // The slot is emptied first, so the next call on this thread makes a new context instead of
    // using the freed one.
    if (keyReady() && pthread_getspecific(threadKey) == ctx) pthread_setspecific(threadKey, nullptr);
    delete static_cast<GlyphDrawContext*>(ctx);
}

void GlyphDraw::clear()
{
    GlyphDrawContext* ctx = current();
    if (!ctx) return;
    ctx->fonts.clear();
    ctx->initialised = false;
    ctx->fontPath.clear();
}

void GlyphDraw::init()
{
    if (GlyphDrawContext* ctx = current()) initBuiltin(*ctx);
}

void GlyphDraw::init(const char* path)
{
    if (!path) return init();
    GlyphDrawContext* ctx = current();
    if (!ctx) return;
    ctx->fontPath = ZolUtil::pathConform(path);
    std::unique_ptr<FTTextureFont>& slot = ctx->currentSlot();
    if (slot) return;
    if (!ZolUtil::fileExists(ctx->fontPath))
    {
        std::cerr << "WARNING: can't open '" << path << "'. Using default font." << std::endl;
        return initBuiltin(*ctx);
    }
    slot = makeFont(ctx->fontPath.c_str());
    if (!slot) return;
    if (slot->Error())
    {
        std::cerr << "ERROR: can't open " << path << std::endl;
        // The failed font stays in its slot, where currentFont reports it as missing, so a drawing
        // call made after the exception is caught falls back to the built-in font.
        ZolExc::throwWith<Exception>("Failed to open '", path, "'");
    }
    slot->FaceSize(ctx->pointSize, 72);
    slot->Depth(20.0);
    // utf8ToWide yields Unicode code points, so glyphs have to be looked up through the Unicode
    // map.
    slot->CharMap(FT_ENCODING_UNICODE);
    ctx->initialised = true;
}

void GlyphDraw::init(const unsigned char* data, int length)
{
    GlyphDrawContext* ctx = current();
    if (!ctx || !data || length < 0) return;
    // A new context usually has the built-in font in this slot already, so the bytes are taken
    // only once it is empty, for example after clear(). They serve this one size: with an empty
    // path, size() loads the built-in font for a size not held yet.
    std::unique_ptr<FTTextureFont>& slot = ctx->currentSlot();
    if (slot) return;
    slot = makeFont(data, static_cast<size_t>(length));
    if (slot) setFaceSize(*slot, ctx->pointSize);
}

void GlyphDraw::size(int points)
{
    GlyphDrawContext* ctx = current();
    if (!ctx || points < 0) return;
    ctx->pointSize = points;
    const auto path = ctx->fonts.find(ctx->fontPath);
    if (path != ctx->fonts.end())
    {
        const auto font = path->second.find(points);
        if (font != path->second.end() && font->second) return;
    }
    // init gets a copy of the path because it assigns ctx->fontPath while its argument is still
    // needed for messages.
    if (ctx->fontPath.empty())
        initBuiltin(*ctx);
    else
        init(std::string(ctx->fontPath).c_str());
}

int GlyphDraw::size()
{
    const GlyphDrawContext* ctx = current();
    return ctx ? ctx->pointSize : 0;
}

void GlyphDraw::color(float r, float g, float b, float a)
{
    if (GlyphDrawContext* ctx = current())
    {
        ctx->colour[0] = r;
        ctx->colour[1] = g;
        ctx->colour[2] = b;
        ctx->colour[3] = a;
    }
}

void GlyphDraw::color(const ZolMath::Vec3<float>& rgb) { color(rgb.x, rgb.y, rgb.z, 1.0f); }
void GlyphDraw::color(const ZolMath::Vec4<float>& rgba) { color(rgba.x, rgba.y, rgba.z, rgba.w); }

GlyphDraw::Box GlyphDraw::bounds(const char* text)
{
    if (!text) return emptyBox;
    const GlyphDrawContext* ctx = current();
    FTTextureFont* font = ctx ? ctx->currentFont() : nullptr;
    if (!font) return emptyBox;
    utf8ToWide(text, wideText);
    const FTBBox box = font->BBox(wideText.c_str(), -1, FTPoint(), FTPoint());
    return Box(ZolMath::Vec2<float>(box.Lower().Xf(), box.Lower().Yf()),
               ZolMath::Vec2<float>(box.Upper().Xf(), box.Upper().Yf()));
}

GlyphDraw::Box GlyphDraw::bounds(const std::string& text) { return bounds(text.c_str()); }

GlyphDraw::Box GlyphDraw::boundsNL(const char* text, float spacing)
{
    if (!text) return emptyBox;
    const GlyphDrawContext* ctx = current();
    FTTextureFont* font = ctx ? ctx->currentFont() : nullptr;
    if (!font) return emptyBox;
    std::vector<std::string> lines;
    lattix::tokenize(lines, text, "\n");
    // With ascender 12, descender -3 and spacing 1.5 the step is -(12 + 6) * 1.5 = -27.
    const float step = -static_cast<float>(lineStep(font) * spacing);
    Box result = emptyBox;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const Box line = bounds(lines[i].c_str());
        if (line.min.x > line.max.x) continue;
        const float bottom = line.min.y + static_cast<float>(i) * step;
        // A negative spacing makes the step positive, which can lift the bottom above the line's
        // top; such a line is left out.
        if (bottom > line.max.y) continue;
        extend(result, Box(ZolMath::Vec2<float>(line.min.x, bottom), line.max));
    }
    return result;
}

GlyphDraw::Box GlyphDraw::boundsNL(const std::string& text, float spacing) { return boundsNL(text.c_str(), spacing); }

void GlyphDraw::writeAt(float x, float y, const char* text)
{
    if (!text) return;
    GlyphDrawContext* ctx = current();
    FTTextureFont* font = ctx ? drawingFont(*ctx) : nullptr;
    if (!font) return;
    // Saves the caller's colour, pixel transfer scales, enables and blending, which the steps
    // below and Render may change. The matrix mode is not switched, so the translation goes onto
    // whichever stack is current, and both pops must be reached to keep the stacks balanced.
    glPushAttrib(GL_CURRENT_BIT | GL_PIXEL_MODE_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    glTranslatef(x, y, 0);
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    glColor4f(ctx->colour[0], ctx->colour[1], ctx->colour[2], ctx->colour[3]);
    utf8ToWide(text, wideText);
    font->Render(wideText.c_str(), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
    glPopMatrix();
    glPopAttrib();
}

void GlyphDraw::writeAt(float x, float y, const std::string& text) { writeAt(x, y, text.c_str()); }
void GlyphDraw::writeAt(const ZolMath::Vec2<float>& p, const char* text) { writeAt(p.x, p.y, text); }
void GlyphDraw::writeAt(const ZolMath::Vec2<float>& p, const std::string& text) { writeAt(p.x, p.y, text.c_str()); }

size_t GlyphDraw::writeAtNL(float x, float y, const char* text, float spacing)
{
    if (!text) return 0;
    GlyphDrawContext* ctx = current();
    FTTextureFont* font = ctx ? drawingFont(*ctx) : nullptr;
    if (!font) return 0;
    std::vector<std::string> lines;
    lattix::tokenize(lines, text, "\n");
    // The font is fetched here only for the line distance; writeAt looks it up again for each
    // line. With y 100 and a step of 18 the lines start at 100, 118 and 136.
    const float step = static_cast<float>(lineStep(font) * spacing);
    for (size_t i = 0; i < lines.size(); ++i) writeAt(x, y + static_cast<float>(i) * step, lines[i].c_str());
    return lines.size();
}

size_t GlyphDraw::writeAtNL(float x, float y, const std::string& text, float spacing)
{
    return writeAtNL(x, y, text.c_str(), spacing);
}

size_t GlyphDraw::writeAtNL(const ZolMath::Vec2<float>& p, const char* text, float spacing)
{
    return writeAtNL(p.x, p.y, text, spacing);
}

size_t GlyphDraw::writeAtNL(const ZolMath::Vec2<float>& p, const std::string& text, float spacing)
{
    return writeAtNL(p.x, p.y, text.c_str(), spacing);
}

float GlyphDraw::globalAscenderHeight()
{
    GlyphDrawContext* ctx = current();
    FTTextureFont* font = ctx ? drawingFont(*ctx) : nullptr;
    return font ? font->Ascender() : 0.0f;
}

float GlyphDraw::globalDescenderHeight()
{
    GlyphDrawContext* ctx = current();
    FTTextureFont* font = ctx ? drawingFont(*ctx) : nullptr;
    return font ? font->Descender() : 0.0f;
}

} // namespace ZolGlyphDraw
