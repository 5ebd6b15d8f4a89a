// UTF-8 text to the wide characters the fonts are asked with.
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The text in a heap block of exactly its bytes and the NUL, so reading past
// the end is caught by the address checker.
std::wstring decode(const std::string& bytes)
{
    std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.c_str(), bytes.size() + 1);
    std::wstring out = L"previous";
    ZolGlyphDraw::utf8ToWide(exact.get(), out);
    return out;
}

TEST(Utf8, Decoding)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"empty", "", L""},
        {"ASCII", "Ab 1", L"Ab 1"},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"one past the last code point", "\xF4\x90\x80\x80", {0xFFFD}},
        {"the largest four-byte value", "\xF7\xBF\xBF\xBF", {0xFFFD}},
        {"mixed", "a\xC3\xA9z", {'a', 0xE9, 'z'}},
        {"lone continuation byte", "\x80", {0x80}},
        {"stray continuation inside", "a\xBFz", {'a', 0xBF, 'z'}},
        {"bytes F8 to FF", "\xF8\xFF", {0xF8, 0xFF}},
        {"followers not checked", "\xC3" "A", {((0xC3 & 0x1F) << 6) | ('A' & 0x3F)}},
        {"three-byte lead cut short", "x\xE2\x82", {'x', 0xE2, 0x82}},
        {"two-byte lead at the end", "\xC3", {0xC3}},
        {"four-byte lead cut short", "\xF0\x9F\x98", {0xF0, 0x9F, 0x98}},
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.wide) << c.what;
}

} // namespace
