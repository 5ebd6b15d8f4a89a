// Seeds of fuzz_fmt_png: files of the PNG tests' chunk builder, one per
// layout the reader expands apart, and one with every colour and text chunk.
#include <PngBytes.h>
#include <SeedFolder.h>

namespace ZolFuzz {

// Builds PNG files in memory, chunk by chunk, and adds them without option bytes, because the
// target takes the whole input as the file.
void writePngSeeds(const std::string& root)
{
    using namespace PngTest;
    SeedFolder seeds(root, "fuzz_fmt_png", 0);
    struct Layout
    {
        const char* name;
        uint8_t depth, colorType;
        int samples;
    };
    const Layout layouts[] = {{"grey1", 1, 0, 1},   {"grey4", 4, 0, 1},  {"grey8", 8, 0, 1}, {"grey-alpha", 8, 4, 2},
                              {"rgb8", 8, 2, 3},    {"rgba16", 16, 6, 4}, {"palette", 4, 3, 1}};
    for (const Layout& l : layouts)
    {
        PngBytes png(6, 4, l.depth, l.colorType);
        png.rows = rampRows(6, 4, l.samples, l.depth);
        // A 4-bit index reaches 16 entries of three bytes, hence 48.
        if (l.colorType == 3) png.add("PLTE", Bytes(48, 0x80));
        // For a palette, tRNS holds one alpha per entry, here for the first two; for grey it is
        // one 16-bit sample, here 1. PNG wants it after PLTE.
        if (l.colorType == 3 || l.colorType == 0) png.add("tRNS", l.colorType == 3 ? Bytes{0, 255} : Bytes{0, 1});
        const Bytes file = png.file();
        seeds.add(l.name, std::string(file.begin(), file.end()));
    }
    PngBytes chunks(4, 4, 8, 2);
    chunks.rows = rampRows(4, 4, 3, 8);
    Bytes numbers;
    // White point, red, green and blue as x and y times 100000, so 31270 means 0.3127.
    for (uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) put32(numbers, v);
    chunks.add("cHRM", numbers);
    chunks.add("sRGB", Bytes{0});
    Bytes gamma;
    // 1/2.2 times 100000.
    put32(gamma, 45455);
    chunks.add("gAMA", gamma);
    Bytes density;
    put32(density, 3780);
    put32(density, 7560);
    // Unit 1 means pixels per metre; the two densities differ, giving non-square pixels.
    density.push_back(1);
    chunks.add("pHYs", density);
    // The zero byte parts the keyword from its text.
    chunks.add("tEXt", Bytes{'K', 'e', 'y', 0, 'v', 'a', 'l', 'u', 'e'});
    const Bytes file = chunks.file();
    seeds.add("chunks", std::string(file.begin(), file.end()));
}

} // namespace ZolFuzz
