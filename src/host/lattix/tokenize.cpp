/*
 * Alternates two searches, one for the start of a token and one for the delimiter that ends it.
 */
#include "lattix/tokenize.h"

namespace lattix {

void tokenize(std::vector<std::string>& out, const std::string& text, const std::string& delimiters)
{
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos)
    {
        const std::string::size_type end = text.find_first_of(delimiters, start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // An end of npos gives npos again, which ends the loop.
        start = text.find_first_not_of(delimiters, end);
    }
}

} // namespace lattix
