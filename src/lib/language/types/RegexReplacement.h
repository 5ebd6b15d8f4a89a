#ifndef QZ_TYPES_REGEXREPLACEMENT_H
#define QZ_TYPES_REGEXREPLACEMENT_H

#include "types/RegexType.h"

#include <regex.h>

#include <string>
#include <vector>

namespace Qz {

class Thread;

// A replacement text split at its escapes: "\0" to "\9" name the whole match
// and the sub-expressions, "\&" the whole match, "\\" a backslash; a
// backslash before any other character is dropped with it, and a lone
// backslash at the end stays as it is.
class RegexReplacement
{
  public:
    explicit RegexReplacement(const char* replacement);

    // The text with every match of the regex replaced. Each search runs on
    // what is left of the text as a text of its own, so "^" matches at the
    // start of every remainder; after an empty match one whole UTF-8
    // character is copied and the search goes on after it.
    std::string apply(Thread& thread, const RegexType::Regex& regex, const char* text) const;

  private:
    enum Reference
    {
        None = -2,
        Backslash = -1
    };
    struct Part
    {
        std::string literal;
        // A sub-expression number, or None, or Backslash.
        int reference;
    };

    void append(Thread& thread, std::string& out, const char* rest, size_t restLength,
                const std::vector<regmatch_t>& positions) const;

    std::vector<Part> m_parts;
};

} // namespace Qz

#endif
