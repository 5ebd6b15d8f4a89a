/*
 * Performs regex substitution in two stages. The constructor splits the replacement text once into
 * parts, each a literal followed by at most one reference. apply() then walks the text, copying
 * what lies between matches and letting append() expand the parts for each match. Positions are
 * relative to the remainder being searched, so the remainder's start and length travel with them.
 */
#include "types/RegexReplacement.h"

#include "exec/Exception.h"

#include <cstring>

namespace Qz {

namespace {

// The bytes of the UTF-8 character at p, at least one and never past end.
size_t characterLength(const char* p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p);
    // For the bytes c3 a9 the lead gives 2 and a9 passes as a continuation byte, so both are
    // copied together. If the text ended after c3, the result would be 1.
    size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    // A truncated or malformed sequence is copied a byte at a time.
    for (size_t i = 1; i < length; ++i)
        if (p + i >= end || (static_cast<unsigned char>(p[i]) & 0xc0) != 0x80) return 1;
    return length;
}

} // namespace

// "a\1b" becomes {"a", 1} and {"b", None}. One digit is read, so "\12" is sub-expression 1
// followed by the literal 2.
RegexReplacement::RegexReplacement(const char* replacement)
{
    std::string literal;
    for (const char* p = replacement; *p; ++p)
    {
        // A backslash with nothing after it takes the literal path, which also keeps the ++p below
        // from stepping past the terminator.
        if (*p != '\\' || !p[1])
        {
            literal += *p;
            continue;
        }
        const char next = *++p;
        if (next >= '0' && next <= '9')
            m_parts.push_back({literal, next - '0'});
        else if (next == '&')
            m_parts.push_back({literal, 0});
        else if (next == '\\')
            m_parts.push_back({literal, Backslash});
        else
            m_parts.push_back({literal, None});
        literal.clear();
    }
    // The tail is stored even when empty, so an empty replacement has one part and deletes what
    // matches.
    m_parts.push_back({literal, None});
}

std::string RegexReplacement::apply(Thread& thread, const RegexType::Regex& regex, const char* text) const
{
    // Checked before the first search, because without reported positions the offsets used below
    // would mean nothing.
    regex.requirePositions(thread);
    std::vector<regmatch_t> positions(regex.groupCount() + 1);
    std::string out;
    const char* rest = text;
    const char* const end = text + std::strlen(text);
    for (;;)
    {
        const auto restLength = size_t(end - rest);
        if (!regex.search(thread, rest, restLength, positions.data(), positions.size())) break;
        const regmatch_t& whole = positions[0];
        out.append(rest, size_t(whole.rm_so));
        append(thread, out, rest, restLength, positions);
        const char* after = whole.rm_eo >= 0 ? rest + whole.rm_eo : end;
        // An empty match does not advance, so without copying a character the loop would never
        // end. Replacing b* by "-" in "ac" gives "-a-c-": one match before each letter, and one at
        // the end that returns here.
        if (whole.rm_so == whole.rm_eo)
        {
            if (after >= end) return out;
            const size_t step = characterLength(after, end);
            out.append(after, step);
            after += step;
        }
        rest = after;
    }
    out.append(rest, size_t(end - rest));
    return out;
}

void RegexReplacement::append(Thread& thread, std::string& out, const char* rest, size_t restLength,
                              const std::vector<regmatch_t>& positions) const
{
    for (const Part& part : m_parts)
    {
        out += part.literal;
        if (part.reference == None) continue;
        if (part.reference == Backslash)
        {
            out += '\\';
            continue;
        }
        const auto index = size_t(part.reference);
        // A reference to a group that does not exist, or that took no part in this match, raises
        // the exception instead of inserting nothing: (a)|b with "\1" fails on "b".
        const bool known = index < positions.size() && positions[index].rm_so >= 0;
        const regoff_t start = known ? positions[index].rm_so : -1;
        const regoff_t stop = known ? positions[index].rm_eo : -1;
        // An empty group at the very end of the remainder is the empty text.
        const bool inside = known && stop <= regoff_t(restLength) &&
                            (start < regoff_t(restLength) || (start == stop && start == regoff_t(restLength)));
        if (!inside) throw OutOfRangeException(thread, "bad replacement index", nullptr);
        out.append(rest + start, size_t(stop - start));
    }
}

} // namespace Qz
