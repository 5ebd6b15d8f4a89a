// Seeds of fuzz_xqlink_url: the URLs of the launcher's parsing tests.
#include <SeedFolder.h>
#include <URLCases.h>

namespace ZolFuzz {

void writeXQLinkURLSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_xqlink_url", 0);
    int index = 0;
    for (const URLCase& c : urlCases) seeds.add("url-" + std::to_string(index++), c.url);
}

} // namespace ZolFuzz
