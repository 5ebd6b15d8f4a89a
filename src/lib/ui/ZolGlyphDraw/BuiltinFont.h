#ifndef ZOLGLYPHDRAW_BUILTINFONT_H
#define ZOLGLYPHDRAW_BUILTINFONT_H

#include <cstddef>

namespace ZolGlyphDraw {

// The TrueType font used when no font file is named or the named one is
// missing (DejaVu Sans), generated into the build from the system's copy.
extern const unsigned char builtinFont[];
extern const size_t builtinFontSize;

} // namespace ZolGlyphDraw

#endif
