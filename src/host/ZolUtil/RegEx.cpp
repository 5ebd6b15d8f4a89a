#include "ZolUtil/RegEx.h"

#include <ZolExc/Exception.h>

// g++ 12 warns falsely about std::function inside <regex> under the sanitizers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace ZolUtil {

struct RegEx::Compiled
{
    std::regex expression;
};

std::string Match::subStr(std::size_t i) const
{
    if (i >= m_groups.size())
    {
        ZolExc::Exception e("RegEx: no group ");
        e << i << " in a match of " << m_groups.size() << " groups";
        throw e;
    }
    return m_groups[i];
}

RegEx::RegEx(const std::string& pattern, int flags) : m_pattern(pattern)
{
    if (flags != ECMAScript && flags != Extended)
    {
        ZolExc::Exception e("RegEx: unknown flags ");
        e << flags << " for \"" << pattern << "\"";
        throw e;
    }
    try
    {
        m_compiled = std::make_shared<const Compiled>(Compiled{std::regex(
            pattern, flags == Extended ? std::regex::extended : std::regex::ECMAScript)});
    }
    catch (const std::regex_error& error)
    {
        ZolExc::Exception e("RegEx: invalid pattern \"");
        e << pattern << "\": " << error.what();
        throw e;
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
        if (!std::regex_match(text, result, m_compiled->expression)) return false;
    }
    catch (const std::regex_error& error) // a pattern too complex for this text
    {
        ZolExc::Exception e("RegEx: cannot match \"");
        e << m_pattern << "\": " << error.what();
        throw e;
    }
    if (match)
    {
        match->m_groups.clear();
        for (std::size_t i = 1; i < result.size(); ++i)
            match->m_groups.push_back(result[i].str());
    }
    return true;
}

} // namespace ZolUtil
