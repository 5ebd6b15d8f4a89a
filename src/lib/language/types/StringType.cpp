#include "types/StringType.h"

#include <utf8.h>

#include <cstdio>
#include <iterator>
#include <ostream>

namespace Qz {

void StringType::outputQuotedString(std::ostream& out, const Text& text, char quote)
{
    out << quote;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            out << "^@";
        else if (byte < 0x20 || byte == 0x7f)
        {
            switch (byte)
            {
            case 8: out << "\\b"; break;
            case 9: out << "\\t"; break;
            case 10: out << "\\n"; break;
            case 13: out << "\\r"; break;
            default:
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(byte));
                out << escape;
            }
            }
        }
        else if (c == quote)
            out << '\\' << quote;
        else
            out << c;
    }
    out << quote;
}

void StringType::outputQuotedCodePoint(std::ostream& out, int32_t codePoint, char quote)
{
    // The library accepts the two non-characters at the end of the first plane.
    const auto value = uint32_t(codePoint);
    if (value == 0xfffe || value == 0xffff) throw utf8::invalid_code_point(value);
    Text text;
    utf8::append(value, std::back_inserter(text));
    outputQuotedString(out, text, quote);
}

} // namespace Qz
