// Seeds of fuzz_fmt_cineon (and of fuzz_fmt_dpx, which reads Cineon files
// too): files of the Cineon tests' fixture, our float writer.
#include <SeedFolder.h>
#include <ZolImg/CineonIff.h>

namespace ZolFuzz {

void writeCineonFile(const std::string& path, int width, int height)
{
    std::vector<ZolMath::Vec4<float>> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.emplace_back(float(i) / float(width * height), 0.5f, 1.0f, 1.0f);
    const ZolImg::CineonIff::FloatImage image(width, height, pixels.data());
    ZolImg::CineonIff::write(&image, path.c_str(), 0, 0, 0, false);
}

void writeCineonSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_cineon", 1);
    std::vector<uint64_t> options;
    for (uint64_t k = 0; k < 8; ++k) options.push_back(k | (k % 4) << 3);
    const std::string path = seeds.scratch() + "/f.cin";
    for (const auto& [width, height] : {std::pair<int, int>{4, 2}, {3, 5}})
    {
        writeCineonFile(path, width, height);
        seeds.addFile(std::to_string(width) + "x" + std::to_string(height), path, options);
    }
}

} // namespace ZolFuzz
