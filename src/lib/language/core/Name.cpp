/*
 * Supplies the text of a name, with a fixed placeholder standing in for the null name.
 */
#include "core/Name.h"

#include <cstring>
#include <ostream>

namespace Qz {

namespace {
const char noName[] = "$noname$";
}

const char* Name::c_str() const { return m_text ? m_text->c_str() : noName; }

size_t Name::size() const { return m_text ? m_text->size() : sizeof(noName) - 1; }

bool Name::includes(const char* text, size_t pos) const
{
    const size_t length = size();
    const size_t textLength = std::strlen(text);
    // Testing pos first keeps the unsigned subtraction from wrapping; "main" at 2 leaves 2 bytes,
    // enough for "in".
    if (pos > length || textLength > length - pos) return false;
    return std::memcmp(c_str() + pos, text, textLength) == 0;
}

std::ostream& operator<<(std::ostream& out, Name name) { return out.write(name.c_str(), std::streamsize(name.size())); }

} // namespace Qz
