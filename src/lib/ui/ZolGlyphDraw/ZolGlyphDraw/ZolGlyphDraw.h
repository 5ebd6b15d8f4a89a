#ifndef ZOLGLYPHDRAW_ZOLGLYPHDRAW_H
#define ZOLGLYPHDRAW_ZOLGLYPHDRAW_H

#include <ZolExc/Exception.h>
#include <ZolMath/Box.h>
#include <ZolMath/Vec2.h>
#include <ZolMath/Vec3.h>
#include <ZolMath/Vec4.h>

#include <cstddef>
#include <string>

namespace ZolGlyphDraw {

// Draws and measures UTF-8 text in the current OpenGL context with texture
// fonts. All state lives in text contexts; each thread has one current
// context, made on its first call unless one was set with setContext. A caller
// that draws into several OpenGL contexts keeps one text context per surface
// (newContext, setContext, deleteContext).
//
// Fonts are kept per font file and point size (one point is one pixel) and
// use the FreeType library of the thread that made them. Drawing, clear and
// deleteContext need the OpenGL context the fonts were made in to be current.
// A context may be current on any thread, but on one thread at a time.
// FTGL's texture glyphs remember the last texture they bound in one variable
// for the whole process; with several OpenGL contexts drawing at once, a font
// whose glyphs span more than one texture may skip a bind it needed.
class GlyphDraw
{
  public:
    // min x, min y, max x, max y. The empty box is min (F, F), max (-F, -F)
    // with F = FLT_MAX.
    typedef ZolMath::Box<ZolMath::Vec2<float>> Box;

    class Exception : public ZolExc::Exception
    {
      public:
        Exception();
        ~Exception() noexcept override;
    };

    // A new context (the built-in font at size 12, colour opaque black);
    // not made current. The caller owns it.
    static void* newContext();
    // The calling thread's current context, made first when it has none.
    static void* getContext();
    // Makes ctx current on the calling thread; after setContext(nullptr) the
    // next operation makes a fresh context.
    static void setContext(void* ctx);
    // Frees a context and its fonts; null is ignored. When ctx is the calling
    // thread's current context the thread's slot is cleared as well. A context
    // current on another thread must not be deleted.
    static void deleteContext(void* ctx);
    // Drops every font of the current context; the font path becomes empty.
    static void clear();

    // The built-in font at the current size.
    static void init();
    // The font file at the current size; a missing file falls back to the
    // built-in font with a warning, a file that is not a font throws.
    static void init(const char* path);
    // A font read from memory for the current font path and size, when none
    // is there yet. The bytes must outlive the font.
    static void init(const unsigned char* data, int length);

    // Sets the point size (a negative size is ignored) and loads the current
    // font at it.
    static void size(int points);
    static int size();

    static void color(float r, float g, float b, float a);
    static void color(const ZolMath::Vec3<float>& rgb);
    static void color(const ZolMath::Vec4<float>& rgba);

    // The box of one line with its origin at (0, 0); the empty box for null
    // text or when the context has no current font.
    static Box bounds(const char* text);
    static Box bounds(const std::string& text);
    // The box of the lines of the text, later lines toward smaller y.
    static Box boundsNL(const char* text, float spacing);
    static Box boundsNL(const std::string& text, float spacing);

    // Draws one line with its origin at (x, y); null text draws nothing.
    static void writeAt(float x, float y, const char* text);
    static void writeAt(float x, float y, const std::string& text);
    static void writeAt(const ZolMath::Vec2<float>& p, const char* text);
    static void writeAt(const ZolMath::Vec2<float>& p, const std::string& text);
    // Draws the lines of the text, later lines toward larger y, (ascender -
    // 2 x descender) x spacing apart; returns the number of lines.
    static size_t writeAtNL(float x, float y, const char* text, float spacing);
    static size_t writeAtNL(float x, float y, const std::string& text, float spacing);
    static size_t writeAtNL(const ZolMath::Vec2<float>& p, const char* text, float spacing);
    static size_t writeAtNL(const ZolMath::Vec2<float>& p, const std::string& text, float spacing);

    // The current font's ascender and descender (negative for ordinary
    // fonts), in pixels at the current size.
    static float globalAscenderHeight();
    static float globalDescenderHeight();
};

} // namespace ZolGlyphDraw

#endif
