#ifndef ZOLGLYPHDRAW_GLYPHDRAWCONTEXT_H
#define ZOLGLYPHDRAW_GLYPHDRAWCONTEXT_H

#include <map>
#include <memory>
#include <string>

class FTTextureFont;

namespace ZolGlyphDraw {

// One text context: the current font (path and point size), the colour, and
// every font made for it, by font path and point size. The fonts of one path
// are kept by size in a map, so a large point size costs one entry.
struct GlyphDrawContext
{
    typedef std::map<int, std::unique_ptr<FTTextureFont>> FontsBySize;

    std::string fontPath;                  // empty: the built-in font
    float colour[4] = {0, 0, 0, 1};
    bool initialised = false;
    int pointSize = 12;
    std::map<std::string, FontsBySize> fonts;

    // The font at the font path and point size, or null when it has not been
    // made or failed to open.
    FTTextureFont* currentFont() const;
    // The slot of the font at the font path and point size, made empty when
    // there is none yet.
    std::unique_ptr<FTTextureFont>& currentSlot() { return fonts[fontPath][pointSize]; }
};

} // namespace ZolGlyphDraw

#endif
