#ifndef ZOLGLYPHDRAW_UTF8_H
#define ZOLGLYPHDRAW_UTF8_H

#include <string>

namespace ZolGlyphDraw {

// Replaces `out` with the characters of the NUL-terminated UTF-8 text. A lead
// byte takes its continuation bytes without checking them; a stray
// continuation byte, a byte 0xF8 to 0xFF, or a lead byte whose sequence the
// end of the text cuts short is one character of the byte's own value. A
// four-byte sequence beyond the last code point, U+10FFFF, is U+FFFD.
void utf8ToWide(const char* text, std::wstring& out);

} // namespace ZolGlyphDraw

#endif
