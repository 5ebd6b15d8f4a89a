// Seeds of fuzz_aja_options: option words of the device tests, one per line.
#include <SeedFolder.h>

namespace ZolFuzz {

void writeAjaOptionSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_aja_options", 0);
    seeds.add("hdr", "--hdmi-hdr-metadata=0.708,0.292,0.170,0.797,0.131,0.046,0.3127,0.3290,0.0001,1000,1000,400,2,0");
    seeds.add("short-hdr", "--hdmi-hdr-metadata=0.7,,1000abc");
    seeds.add("ring", "--ring-buffer-size=3\n--method=ipbo\n--verbose");
    seeds.add("limits", "--limiting-full-range\n--limiting-broadcast-range\n-s\n0\n--no-acquire");
}

} // namespace ZolFuzz
