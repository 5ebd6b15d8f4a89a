/*
 * Makes string objects and reads them back as C strings. The encoding arguments are ignored: bytes
 * go in and out unchanged.
 */
#include "CFString.h"

#include <cstring>

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding)
{
    return text ? new __CFString(text) : nullptr;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding)
{
    if (!string || !buffer || size <= 0) return false;
    const std::string& text = string->text;
    if (text.size() + 1 > static_cast<size_t>(size)) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

CFIndex CFStringGetLength(CFStringRef string)
{
    // Counts bytes, so a two-byte UTF-8 character adds 2.
    return string ? static_cast<CFIndex>(string->text.size()) : 0;
}
