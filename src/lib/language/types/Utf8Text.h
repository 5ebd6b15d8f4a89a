#ifndef QZ_TYPES_UTF8TEXT_H
#define QZ_TYPES_UTF8TEXT_H

#include <cstdint>
#include <string>
#include <vector>

// The UTF-8 walks that texts, the language core and the module search path
// share. Characters are found by their lead bytes.
namespace Qz {

// Characters of the text: a byte below 0x80 is one, 110xxxxx starts two bytes,
// 1110xxxx three, 11110xxx four, any other byte counts as one of one byte.
// Never reads past the terminating NUL.
int UTF8len(const char* text);

// The byte length of the character at p by the rule above; 0 for a byte that
// is no lead byte.
int UTF8leadLength(const char* p);

// The code point at p (utf8 exceptions for malformed text); len receives
// its byte length, 0 for a byte that is no lead byte.
int32_t UTF8convert(const char* p, int& len);

// Appends every maximal run of bytes none of which is in `delimiters`; an
// empty delimiter set gives the whole text as one token.
template <typename Tokens>
void UTF8tokenize(Tokens& tokens, const std::string& text, const std::string& delimiters)
{
    if (delimiters.empty())
    {
        if (!text.empty()) tokens.emplace_back(text.c_str());
        return;
    }
    size_t start = text.find_first_not_of(delimiters);
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(delimiters, start);
        tokens.emplace_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

} // namespace Qz

#endif
