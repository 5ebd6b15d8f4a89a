// Seeds of fuzz_bmd_hdr_metadata: the metadata texts of the device tests.
#include <SeedFolder.h>

namespace ZolFuzz {

void writeBmdHDRMetadataSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_bmd_hdr_metadata", 0);
    seeds.add("rec2020", "0.708,0.292,0.170,0.797,0.131,0.046,0.3127,0.3290,0.0001,1000,1000,400,2");
    seeds.add("eleven-commas", "1,2,3,4,5,6,7,8,9,10,11,12");
    seeds.add("fourteen", "1,2,3,4,5,6,7,8,9,10,11,12,13,14");
    seeds.add("prefixes", "abc,,1000cd/m2, 0.5,-2,1e3,x1,.25,0,0,0,0, 7 and more");
    seeds.add("out-of-range", "1e999,0,0,0,0,0,0,0,0,0,0,0,99999999999999999999");
}

} // namespace ZolFuzz
