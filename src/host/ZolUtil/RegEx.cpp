/*
 * Compiles a pattern once, in the constructor, and matches texts against it. Both matches()
 * overloads go through search(), which fills the caller's Match only on success. Errors of
 * std::regex leave as ZolExc exceptions that name the pattern.
 */
#include "ZolUtil/RegEx.h"

#include <ZolExc/Throw.h>

// g++ 12 warns falsely about std::function inside <regex> under the sanitizers.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

namespace ZolUtil {

struct RegEx::Compiled
{
    std::regex expression;
};

std::string Match::subStr(std::size_t i) const
{
    // Index 0 is the first capture group, not the whole match, because search() leaves the whole
    // match out.
    if (i >= m_groups.size()) ZolExc::throwWith("RegEx: no group ", i, " in a match of ", m_groups.size(), " groups");
    return m_groups[i];
}

RegEx::RegEx(const std::string& pattern, int flags) : m_pattern(pattern)
{
    if (flags != ECMAScript && flags != Extended)
    {
        ZolExc::throwWith("RegEx: unknown flags ", flags, " for \"", pattern, "\"");
    }
    try
    {
        m_compiled = std::make_shared<const Compiled>(Compiled{std::regex(
            pattern, flags == Extended ? std::regex::extended : std::regex::ECMAScript)});
    }
    catch (const std::regex_error& error)
    {
        ZolExc::throwWith("RegEx: invalid pattern \"", pattern, "\": ", error.what());
    }
}

bool RegEx::matches(const std::string& text) const
{
    return search(text, nullptr);
}

bool RegEx::matches(const std::string& text, Match& match) const
{
    return search(text, &match);
}

bool RegEx::search(const std::string& text, Match* match) const
{
    if (!m_compiled) return false;
    std::smatch result;
    try
    {
        // regex_match needs the entire text to fit: "b" does not match "abc", but ".*b.*" does.
        if (!std::regex_match(text, result, m_compiled->expression)) return false;
    }
    catch (const std::regex_error& error) // a pattern too complex for this text
    {
        ZolExc::throwWith("RegEx: cannot match \"", m_pattern, "\": ", error.what());
    }
    if (match)
    {
        // Clearing drops the groups of an earlier match. An optional group that took no part is
        // stored as "", which keeps later indexes in place: "(a)(b)?" on "a" gives "a" and "".
        match->m_groups.clear();
        for (std::size_t i = 1; i < result.size(); ++i)
            match->m_groups.push_back(result[i].str());
    }
    return true;
}

} // namespace ZolUtil
