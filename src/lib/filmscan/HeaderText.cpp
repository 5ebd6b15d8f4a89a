/*
 * Converts between strings and fixed-width header fields without touching bytes beyond the width.
 */
#include "FilmScan/HeaderText.h"

#include <algorithm>
#include <cstring>

namespace ZolFB {
namespace FilmScan {
namespace HeaderText {

std::string read(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

void write(char* field, size_t width, const std::string& text, char fill, bool terminated)
{
    // Without this, width - 1 below would wrap around.
    if (width == 0) return;
    std::memset(field, static_cast<unsigned char>(fill), width);
    // With width 4, "ABCDE" becomes "ABC" plus NUL when terminated, otherwise "ABCD".
    const size_t length = std::min(text.size(), terminated ? width - 1 : width);
    std::memcpy(field, text.data(), length);
    if (terminated) field[length] = 0;
}

} // namespace HeaderText
} // namespace FilmScan
} // namespace ZolFB
