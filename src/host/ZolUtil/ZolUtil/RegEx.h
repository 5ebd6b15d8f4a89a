#ifndef ZOLUTIL_REGEX_H
#define ZOLUTIL_REGEX_H

#include <memory>
#include <string>
#include <vector>

namespace ZolUtil {

// The groups of a successful match.
class Match
{
  public:
    // Group i + 1 of the pattern: subStr(0) is the first parenthesised group.
    // A group that took no part in the match gives "". An index past the last
    // group throws ZolExc::Exception.
    std::string subStr(std::size_t i) const;
    std::size_t numSubStrs() const { return m_groups.size(); }

  private:
    friend class RegEx;
    std::vector<std::string> m_groups;
};

// A regular expression that must match a whole text. A default-constructed
// RegEx matches nothing.
class RegEx
{
  public:
    enum Flags
    {
        ECMAScript = 0, // the ECMAScript grammar
        Extended = 1    // POSIX extended grammar
    };

    RegEx() = default;
    // Throws ZolExc::Exception naming the pattern when it cannot be compiled
    // or the flags are unknown.
    explicit RegEx(const std::string& pattern, int flags = ECMAScript);

    bool matches(const std::string& text) const;
    // On success `match` receives the groups; on failure it is left unchanged.
    bool matches(const std::string& text, Match& match) const;

    const std::string& pattern() const { return m_pattern; }

  private:
    struct Compiled;
    bool search(const std::string& text, Match* match) const;

    std::string m_pattern;
    // Shared so that copies are cheap; a compiled expression is never changed.
    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace ZolUtil

#endif
