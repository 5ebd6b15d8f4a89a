#include "RemoveReturns.h"

namespace Qz {

namespace {

// Replaces each `from` by `to`, searching on from where the replacement
// starts (so "\n\n\n" gets a space between each two of its newlines); `to`
// must not start with `from`.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to);
}

} // namespace

std::string removeReturns(const std::string& text)
{
    std::string cleaned = text;
    replaceAll(cleaned, "\r\n", "\n");
    // Trailing newlines go before empty lines are filled, or the last pair
    // would become a line holding a space.
    while (!cleaned.empty() && cleaned.back() == '\n')
        cleaned.pop_back();
    replaceAll(cleaned, "\n\n", "\n \n");
    return cleaned;
}

} // namespace Qz
