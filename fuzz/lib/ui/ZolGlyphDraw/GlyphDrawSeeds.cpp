// Seeds of fuzz_glyphdraw_text: a size byte, then short texts of one and
// several lines, multi-byte characters and sequences cut short.
#include <SeedFolder.h>

namespace ZolFuzz {

void writeGlyphDrawSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_glyphdraw_text", 0);
    const struct
    {
        const char* name;
        std::string bytes;
    } texts[] = {
        {"letter", std::string("\x01") + "A"},
        {"lines", std::string("\x02") + "a\n\nb\nline three"},
        {"accents", std::string("\x01") + "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"cut-short", std::string("\x01") + "x\xE2\x82"},
        {"stray", std::string("\x01") + "\x80\xBF\xF8\xFF"},
    };
    for (const auto& t : texts) seeds.add(t.name, t.bytes);
}

} // namespace ZolFuzz
