/*
 * Parses a decimal image side in one pass, and sets `side` only on success.
 */
#include "FilmScan/LeadingNumber.h"

#include "FilmScan/ImageSize.h"

#include <cctype>

namespace ZolFB {
namespace FilmScan {

bool leadingImageSide(const std::string& text, uint32_t& side)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    {
        value = value * 10 + unsigned(text[at] - '0');
        // Checked after each digit, so the value is at most 1048576 before the next multiplication
        // and cannot overflow, however long the text.
        if (value > maxFilmScanDimension) return false;
    }
    // "-0" passes as 0.
    if (negative && value != 0) return false;
    side = uint32_t(value);
    return true;
}

} // namespace FilmScan
} // namespace ZolFB
