// Seeds of fuzz_fmt_dpx: small DPX files of the DPX tests' fixture, one per
// element layout the reader unpacks apart, in both byte orders, and one with
// two image elements, and a Cineon file.
#include <DPXFixture.h>
#include <SeedFolder.h>

namespace ZolFuzz {

namespace {

struct Layout
{
    const char* name;
    uint8_t bitSize;
    uint16_t packing;
    uint8_t descriptor;
    size_t bytes; // of a 4 x 2 element
};

// Each storage format with its own I/O method and image elements asked for.
std::vector<uint64_t> filmScanOptions()
{
    std::vector<uint64_t> words;
    for (uint64_t k = 0; k < 8; ++k) words.push_back(k | (k % 4) << 3 | (k % 4) << 7);
    return words;
}

// `bytes` of ramp data.
void fill(DPXFixture& f, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) f.data.push_back(uint8_t(i * 37 + 11));
}

} // namespace

void writeDpxSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_dpx", 2);
    const std::vector<uint64_t> options = filmScanOptions();
    const std::string path = seeds.scratch() + "/f.dpx";

    const Layout layouts[] = {
        {"rgb10-filled", 10, 1, 50, 32},  {"rgb10-packed", 10, 0, 50, 32},    {"rgba10", 10, 1, 51, 48},
        {"ycbcr422-10", 10, 1, 100, 24},  {"rgb8", 8, 0, 50, 24},            {"rgba8", 8, 0, 51, 32},
        {"rgb12-filled", 12, 1, 50, 48},  {"rgb12-packed", 12, 0, 50, 36},   {"rgb16", 16, 0, 50, 48},
        {"rgba16", 16, 0, 51, 64}};
    for (const Layout& layout : layouts)
        for (bool bigEndian : {false, true})
        {
            DPXFixture f(4, 2, layout.bitSize, layout.packing, layout.descriptor);
            f.bigEndian = bigEndian;
            fill(f, layout.bytes);
            f.write(path);
            seeds.addFile(std::string(layout.name) + (bigEndian ? "-be" : "-le"), path, options);
        }

    DPXFixture two(4, 2, 10);
    two.header.image.elementCount = 2;
    two.element(1, 8, 0, 50).dataOffset = 2048 + 32;
    fill(two, 32 + 24);
    two.write(path);
    seeds.addFile("two-elements", path, options);

    writeCineonFile(path, 4, 2);
    seeds.addFile("cineon", path, options);
}

} // namespace ZolFuzz
