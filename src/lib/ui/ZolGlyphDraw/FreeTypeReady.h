#ifndef ZOLGLYPHDRAW_FREETYPEREADY_H
#define ZOLGLYPHDRAW_FREETYPEREADY_H

namespace ZolGlyphDraw {

// Whether the calling thread has a FreeType library to open faces with (it is
// made on the first call of each thread).
bool freeTypeReady();

} // namespace ZolGlyphDraw

#endif
