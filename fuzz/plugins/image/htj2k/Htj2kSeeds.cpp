// Seeds of fuzz_fmt_htj2k: code streams of the HTJ2K tests' fixtures, made
// with OpenJPH's encoder: bit depths, component counts, lossy, tiled and
// subsampled.
#include <HTJ2KStreams.h>
#include <SeedFolder.h>

namespace ZolFuzz {

// Compresses small random images into HTJ2K code streams and stores each as a seed, once for every
// I/O method. The fixture helpers leave their files in the seed folder's scratch space, except the
// subsampled stream, which is built in memory and added as bytes.
void writeHtj2kSeeds(const std::string& root)
{
    using namespace HTJ2KTest;
    SeedFolder seeds(root, "fuzz_fmt_htj2k", 1);
    // These are all the values of the two bits that choose() takes from the first byte.
    const std::vector<uint64_t> ioMethods = {0, 1, 2, 3};
    const std::string& folder = seeds.scratch();
    seeds.addFile("gray8", compressNetpbm(folder, "gray8", randomImage(9, 7, 1, 8, 1)), ioMethods);
    seeds.addFile("rgb8", compressNetpbm(folder, "rgb8", randomImage(12, 8, 3, 8, 2)), ioMethods);
    seeds.addFile("gray10", compressNetpbm(folder, "gray10", randomImage(8, 8, 1, 10, 3)), ioMethods);
    seeds.addFile("lossy", compressNetpbm(folder, "lossy", randomImage(16, 9, 3, 8, 4), "-qstep 0.1"), ioMethods);
    // 40 x 24 is no multiple of 16, so the 3 x 2 tiles include narrower and lower ones at the
    // edges.
    seeds.addFile("tiles",
                  compressNetpbm(folder, "tiles", randomImage(40, 24, 3, 8, 5), "-num_decomps 2 -tile_size {16,16}"),
                  ioMethods);
    seeds.addFile("signed14", compressRaw(folder, "signed14", randomImage(8, 4, 1, 14, 6), true), ioMethods);
    // Plane sizes must follow the subsampling below: 8 x 8 gives 64 samples, and 2 x 2 subsampling
    // leaves 4 x 4, or 16.
    const std::vector<std::vector<uint8_t>> planes = {std::vector<uint8_t>(64, 40), std::vector<uint8_t>(16, 90),
                                                      std::vector<uint8_t>(16, 200)};
    const Bytes subsampled = encodeSubsampled(8, 8, {{1, 1}, {2, 2}, {2, 2}}, planes);
    seeds.add("subsampled", std::string(subsampled.begin(), subsampled.end()), ioMethods);
}

} // namespace ZolFuzz
