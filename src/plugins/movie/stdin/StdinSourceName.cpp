#include "StdinSourceName.h"

#include <ZolUtil/Path.h>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <lattix/tokenize.h>
#include <optional>

namespace ZolMovie {
namespace StdinFB {

const char* const sourceNameExtension = "stdinfb";

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the digits after an optional sign begin.
std::size_t afterSign(const std::string& text) { return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0; }

// The decimal integer at the start of `text` (optional sign, digits; reading
// stops at the first other character; no digits give 0). None when it lies
// outside the int range.
std::optional<int> leadingInt(const std::string& text)
{
    const std::size_t first = afterSign(text);
    std::size_t last = first;
    while (last < text.size() && isDigit(text[last])) ++last;
    if (last == first) return 0;
    const bool negative = text[0] == '-';
    long long value = 0;
    for (std::size_t i = first; i < last; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// The decimal fraction at the start of `text` (optional sign, digits, an
// optional point and digits), the same way. None outside the float range.
std::optional<float> leadingFloat(const std::string& text)
{
    const std::size_t first = afterSign(text);
    std::size_t last = first;
    while (last < text.size() && isDigit(text[last])) ++last;
    if (last < text.size() && text[last] == '.')
        for (++last; last < text.size() && isDigit(text[last]);) ++last;
    double value = 0.0;
    const auto parsed = std::from_chars(text.data() + first, text.data() + last, value, std::chars_format::fixed);
    if (parsed.ec == std::errc::result_out_of_range || std::fabs(value) > FLT_MAX) return std::nullopt;
    if (parsed.ec != std::errc()) return 0.0f; // no digits
    return static_cast<float>(text[0] == '-' ? -value : value);
}

} // namespace

std::string sourceNameStem(const std::string& path)
{
    const std::size_t suffix = std::char_traits<char>::length(sourceNameExtension) + 1;
    return ZolUtil::basename(path.size() > suffix ? path.substr(0, path.size() - suffix) : std::string());
}

std::vector<std::string> sourceNameItems(const std::string& stem)
{
    std::vector<std::string> items;
    lattix::tokenize(items, stem, ",");
    return items;
}

void applySettingItem(const std::string& item, FrameSettings& settings, std::ostream& errors)
{
    std::vector<std::string> parts;
    lattix::tokenize(parts, item, "=");
    const std::string key = parts.empty() ? std::string() : parts[0];
    bool wellFormed = parts.size() == 2;
    if (wellFormed)
    {
        const std::string& value = parts[1];
        if (key == "start" || key == "end" || key == "inc")
        {
            const std::optional<int> number = leadingInt(value);
            wellFormed = number.has_value();
            if (wellFormed) (key == "start" ? settings.start : key == "end" ? settings.end : settings.inc) = *number;
        }
        else if (key == "fps")
        {
            const std::optional<float> rate = leadingFloat(value);
            wellFormed = rate.has_value();
            if (wellFormed) settings.fps = *rate;
        }
    }
    if (!wellFormed) errors << "ERROR: bad stdfb item: " << key << std::endl;
}

} // namespace StdinFB
} // namespace ZolMovie
