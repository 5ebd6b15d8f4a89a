#include "SeedFolder.h"
#include "ScriptTexts.h"

#include <string>

namespace ZolFuzz {

void writeQzSeeds(const std::string& root)
{
    SeedFolder folder(root, "fuzz_qz_parse", 0);
    int n = 0;
    for (const std::string& text : QzTest::grammarTexts()) folder.add("text" + std::to_string(n++), text);
}

} // namespace ZolFuzz
