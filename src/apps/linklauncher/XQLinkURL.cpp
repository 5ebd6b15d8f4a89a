/*
 * Checks text against the URI grammar and escapes text for logs. isWellFormedURL finds the borders
 * of the parts by index in one string, then isPartOf and isAuthority check each half-open range
 * against the characters it allows. wellFormedURL builds an NSURL only after that check has
 * passed.
 */
#include "XQLinkURL.h"

#include <cstdio>
#include <cstring>

namespace {

// strchr would also find the terminating zero: a zero byte is in no set.
bool oneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || oneOf(c, "-._~"); }
bool isSubDelim(char c) { return oneOf(c, "!$&'()*+,;="); }

// The characters of one part, each allowed by `allowed` or a percent escape.
bool isPartOf(const std::string& text, std::size_t from, std::size_t to, bool (*allowed)(char))
{
    for (std::size_t i = from; i < to; ++i)
    {
        if (text[i] == '%')
        {
            // Both digits must lie inside this part: in "a%4" with `to` 3, the '%' is at 1 and 1 +
            // 2 >= 3 fails. An escape can therefore not reach into the next part.
            if (i + 2 >= to) return false;
            if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        }
        else if (!allowed(text[i]))
            return false;
    }
    return true;
}

bool isPathChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/'; }
bool isQueryChar(char c) { return isPathChar(c) || c == '?'; }
bool isUserInfoChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }
bool isRegNameChar(char c) { return isUnreserved(c) || isSubDelim(c); }
// IPv6 addresses and the IPvFuture form: hex digits, '.', ':', and the rest of the future form.
bool isIPLiteralChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }

// authority = [ userinfo "@" ] host [ ":" port ]
bool isAuthority(const std::string& text, std::size_t from, std::size_t to)
{
    // find searches to the end of the whole text, so `at < to` rules out an '@' in a later part.
    const std::size_t at = text.find('@', from);
    std::size_t host = from;
    if (at != std::string::npos && at < to)
    {
        if (!isPartOf(text, from, at, isUserInfoChar)) return false;
        host = at + 1;
    }
    std::size_t hostEnd = to;
    if (host < to && text[host] == '[')
    {
        const std::size_t close = text.find(']', host);
        if (close == std::string::npos || close >= to || close == host + 1) return false;
        for (std::size_t i = host + 1; i < close; ++i)
            if (!isIPLiteralChar(text[i])) return false;
        hostEnd = close + 1;
        // Only a port may follow the bracket: "[::1]:80" passes, "[::1]x" fails.
        if (hostEnd < to && text[hostEnd] != ':') return false;
    }
    else
    {
        const std::size_t colon = text.find(':', host);
        if (colon != std::string::npos && colon < to) hostEnd = colon;
        if (!isPartOf(text, host, hostEnd, isRegNameChar)) return false;
    }
    // Starts after the colon. Without a port hostEnd equals `to` and nothing is checked; an empty
    // port, as in "h:", passes too.
    for (std::size_t i = hostEnd + 1; i < to; ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

} // namespace

bool isWellFormedURL(const std::string& text)
{
    if (text.empty() || !isAlpha(text[0])) return false;
    std::size_t at = 1;
    while (at < text.size() && (isAlpha(text[at]) || isDigit(text[at]) || oneOf(text[at], "+-.")))
        ++at;
    if (at >= text.size() || text[at] != ':') return false;
    ++at;

    const std::size_t fragment = text.find('#', at);
    const std::size_t end = fragment == std::string::npos ? text.size() : fragment;
    const std::size_t question = text.find('?', at);
    const std::size_t query = question == std::string::npos || question > end ? end : question;
    if (fragment != std::string::npos && !isPartOf(text, fragment + 1, text.size(), isQueryChar)) return false;
    if (query < end && !isPartOf(text, query + 1, end, isQueryChar)) return false;

    std::size_t path = at;
    if (text.compare(at, 2, "//") == 0)
    {
        const std::size_t authority = at + 2;
        std::size_t authorityEnd = text.find('/', authority);
        if (authorityEnd == std::string::npos || authorityEnd > query) authorityEnd = query;
        if (!isAuthority(text, authority, authorityEnd)) return false;
        path = authorityEnd;
    }
    return isPartOf(text, path, query, isPathChar);
}

NSURL* wellFormedURL(const NSString* text)
{
    return text && isWellFormedURL(text->UTF8String()) ? NSURL::URLWithString(text) : nil;
}

std::string printable(const std::string& text)
{
    std::string shown;
    for (const char c : text)
    {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below
        // 0x20. As unsigned values they pass through unchanged.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            // Room for the backslash, the x, two hex digits and the terminating zero.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        }
        else if (c == '\\')
            shown += "\\\\";
        else
            shown += c;
    }
    return shown;
}

NSString* printable(const NSString* text)
{
    return text ? NSString::stringWithUTF8String(printable(std::string(text->UTF8String())).c_str()) : nil;
}
