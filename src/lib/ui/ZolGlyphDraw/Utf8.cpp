#include "Utf8.h"

#include <cstring>

namespace ZolGlyphDraw {

namespace {

// The last Unicode code point. Four-byte sequences reach 0x1FFFFF; FTGL's
// character maps end here and crash on anything beyond it.
const unsigned lastCodePoint = 0x10FFFF;
const wchar_t replacementCharacter = 0xFFFD;

// How many bytes follow the lead byte b, and the bits it keeps.
int followers(unsigned char b, unsigned& bits)
{
    if ((b & 0xE0) == 0xC0) { bits = b & 0x1F; return 1; }
    if ((b & 0xF0) == 0xE0) { bits = b & 0x0F; return 2; }
    if ((b & 0xF8) == 0xF0) { bits = b & 0x07; return 3; }
    bits = b;
    return 0;
}

} // namespace

void utf8ToWide(const char* text, std::wstring& out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    out.resize(length);  // never more characters than bytes
    wchar_t* next = &out[0];
    for (size_t i = 0; i < length;)
    {
        unsigned code;
        const int more = followers(bytes[i], code);
        if (more == 0 || length - i <= static_cast<size_t>(more))
        {
            *next++ = static_cast<wchar_t>(bytes[i]);
            ++i;
            continue;
        }
        for (int k = 1; k <= more; ++k) code = (code << 6) | (bytes[i + k] & 0x3F);
        *next++ = code > lastCodePoint ? replacementCharacter : static_cast<wchar_t>(code);
        i += more + 1;
    }
    out.resize(static_cast<size_t>(next - out.data()));
}

} // namespace ZolGlyphDraw
