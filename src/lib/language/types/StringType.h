#ifndef QZ_TYPES_STRINGTYPE_H
#define QZ_TYPES_STRINGTYPE_H

#include "exec/Collector.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Qz {

// The language's texts. So far: their quoted printed form, shared by the
// types whose values print as quoted text.
class StringType
{
  public:
    using Text = std::basic_string<char, std::char_traits<char>, GCAllocator<char>>;

    // The text between two quote characters: NUL as "^@", the control bytes
    // escaped ("\n", "\u001b"), the quote character after a backslash, every
    // other byte as it is.
    static void outputQuotedString(std::ostream& out, const Text& text, char quote);
    // A code point in UTF-8, quoted as above; utf8::invalid_code_point for a
    // value that is no code point (nothing is written then).
    static void outputQuotedCodePoint(std::ostream& out, int32_t codePoint, char quote);
};

} // namespace Qz

#endif
