/*
 * Steps through UTF-8 by the length the lead byte announces; counting puts up with malformed
 * bytes, while decoding throws.
 */
#include "types/Utf8Text.h"

#include <utf8.h>

#include <cstring>

namespace Qz {

int UTF8leadLength(const char* p)
{
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) return 1;
    if ((byte & 0xe0) == 0xc0) return 2;
    if ((byte & 0xf0) == 0xe0) return 3;
    if ((byte & 0xf8) == 0xf0) return 4;
    return 0;
}

int UTF8len(const char* text)
{
    int count = 0;
    for (const char* p = text; *p; ++count)
    {
        const int len = UTF8leadLength(p);
        const int step = len ? len : 1;
        // Testing for the NUL at each byte ends a cut-off character, such as a lone 0xe2, at the
        // terminator.
        for (int i = 0; i < step && *p; ++i)
            ++p;
    }
    return count;
}

int32_t UTF8convert(const char* p, int& len)
{
    len = UTF8leadLength(p);
    const char* end = p + std::strlen(p);
    const char* at = p;
    return int32_t(utf8::next(at, end));
}

} // namespace Qz
