#include "types/RegexRepetitions.h"

#include <cctype>

namespace Qz {

namespace {

// The end of the bracket expression that starts at pattern[0] == '[': a
// leading '^' and a leading ']' belong to the set, and "[:", "[=", "[."
// open classes that end at their own closing pair.
const char* endOfBracket(const char* p)
{
    ++p;
    if (*p == '^') ++p;
    if (*p == ']') ++p;
    while (*p && *p != ']')
    {
        if (*p == '[' && (p[1] == ':' || p[1] == '=' || p[1] == '.'))
        {
            const char kind = p[1];
            p += 2;
            while (*p && !(*p == kind && p[1] == ']'))
                ++p;
            if (!*p) return p;
            p += 2;
            continue;
        }
        ++p;
    }
    return *p ? p + 1 : p;
}

// The end of an interval "{m,n}" (extended) or "\{m,n\}" (basic) whose
// opening brace ends just before p, or null when none closes it.
const char* endOfInterval(const char* p, bool extended)
{
    while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == ','))
        ++p;
    if (extended) return *p == '}' ? p + 1 : nullptr;
    return (p[0] == '\\' && p[1] == '}') ? p + 2 : nullptr;
}

} // namespace

bool stacksRepetitions(const char* pattern, bool extended)
{
    // An operator at the start of an expression or alternative repeats
    // nothing: it stands for itself (or is the compiler's own error).
    bool atStart = true;
    bool afterRepetition = false;
    const char* p = pattern;
    while (*p)
    {
        bool repetition = false;
        bool opensExpression = false;
        bool anchor = false;
        const char* next = p + 1;
        if (*p == '[') next = endOfBracket(p);
        else if (extended)
        {
            if (*p == '\\') next = p[1] ? p + 2 : p + 1;
            else if (*p == '*' || *p == '+' || *p == '?') repetition = true;
            else if (*p == '{' && (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == ','))
            {
                const char* end = endOfInterval(p + 1, true);
                repetition = end != nullptr;
                if (end) next = end;
            }
            else
            {
                opensExpression = *p == '(' || *p == '|';
                anchor = *p == '^';
            }
        }
        else if (*p == '\\' && p[1])
        {
            next = p + 2;
            const char c = p[1];
            if (c == '+' || c == '?') repetition = true;
            else if (c == '{')
            {
                const char* end = endOfInterval(p + 2, false);
                repetition = end != nullptr;
                if (end) next = end;
            }
            else opensExpression = c == '(' || c == '|';
        }
        else if (*p == '*') repetition = true;
        else anchor = *p == '^' && atStart;

        if (repetition && !atStart)
        {
            if (afterRepetition) return true;
            afterRepetition = true;
        }
        else afterRepetition = false;
        if (!anchor) atStart = opensExpression;
        p = next;
    }
    return false;
}

} // namespace Qz
