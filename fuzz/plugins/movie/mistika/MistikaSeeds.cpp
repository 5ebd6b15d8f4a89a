// Seeds of fuzz_mov_mistika: small movies of the Mistika tests' script, in
// both byte orders, with a timecode and a frame number, one with a cut last
// frame, each under every storage format.
#include <SeedFolder.h>

#include <cstdlib>
#include <stdexcept>

namespace ZolFuzz {

void writeMistikaSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_mov_mistika", 1);
    const std::vector<uint64_t> formats{0, 1, 2, 3, 4, 5, 6};
    const std::string path = seeds.scratch() + "/f.js";
    const std::pair<const char*, const char*> movies[] = {
        {"timecode-le", "tc=01:00:00:00 rate=25 tape=A001"},
        {"timecode-be", "tc=00:00:10:05 rate=29.97 order=big"},
        {"number-le", "tc=1001 width=5 height=3"},
        {"number-be", "tc=7 width=3 height=5 order=big interlacing=1"},
        {"cut-le", "tc=1 width=16 height=8 alignment=4 cut=40"},
    };
    for (const auto& [name, keys] : movies)
    {
        // 304-byte blocks keep the movies short enough for the fuzzer's inputs.
        const std::string command = std::string("python3 '" MISTIKA_MOVIE "' write '") + path +
                                    "' frames=2 alignment=304 " + keys;
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
        seeds.addFile(name, path, formats);
    }
}

} // namespace ZolFuzz
