/*
 * Wraps text in one pass by taking a word at a time and choosing what to write before it, and
 * finds a path's last component by searching from the end.
 */
#include "lattix/string_algo.h"

namespace lattix {

std::string wrap(const std::string& text, char separator, const std::string& line_break, int width)
{
    std::string result;
    result.reserve(text.size());
    std::size_t column = 0;       // characters on the current output line
    bool line_started = false;    // a word has been placed on the current line
    std::string::size_type start = 0;
    while (true)
    {
        const std::string::size_type end = text.find(separator, start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string::size_type first_newline = word.find('\n');
        // Only the part before the word's first newline lands on the current line, so only that
        // part has to fit.
        const std::size_t head = first_newline == std::string::npos ? word.size() : first_newline;

        // With width 5, "aa bb cc" reaches column 2, then 2 + 1 + 2 = 5 fits, then 5 + 1 + 2 = 8
        // breaks. A width of 0 or less breaks at every separator.
        if (!line_started)
            column += head;
        else if (width > 0 && column + 1 + head <= static_cast<std::size_t>(width))
        {
            result += separator;
            column += 1 + head;
        }
        else
        {
            result += line_break;
            column = head;
        }
        result += word;
        line_started = true;
        // Counts what follows the last newline: "ab\ncde" leaves column 6 - 2 - 1 = 3.
        if (first_newline != std::string::npos)
            column = word.size() - word.rfind('\n') - 1;

        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

std::string basename(const std::string& path)
{
    // For "a/b/c/" last is 4 and the slash before it 3, giving one character from index 4.
    const std::string::size_type last = path.find_last_not_of('/');
    if (last == std::string::npos)
        return path.empty() ? path : "/";
    const std::string::size_type slash = path.rfind('/', last);
    const std::string::size_type first = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(first, last + 1 - first);
}

} // namespace lattix
