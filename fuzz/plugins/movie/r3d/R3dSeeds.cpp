// Seeds of fuzz_mov_r3d: clips of the RED tests' clip builder (r3d_clip.py):
// plain, HDRx, with clip and frame metadata, damaged from a frame on, and cut short.
#include <SeedFolder.h>

#include <ZolTest/TempDir.h>

#include <stdexcept>

namespace ZolFuzz {

void writeR3dSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_mov_r3d", 0);
    const std::pair<const char*, const char*> clips[] = {
        {"plain", "--width 32 --height 16 --frames 2"},
        {"hdrx", "--width 32 --height 16 --frames 2 --hdr 2"},
        {"metadata", "--width 16 --height 16 --frames 3 --meta Camera=A Lens=50 --frame-meta ISO=800 ISO=1600,T=1"},
        {"damaged", "--width 16 --height 8 --frames 3 --damaged 1"},
        {"short", "--width 16 --height 8 --meta Camera=A --truncate 40"},
    };
    for (const auto& clip : clips)
    {
        const std::string path = seeds.scratch() + "/" + clip.first + ".r3d";
        if (ZolTest::run(std::string("python3 ") + R3D_CLIP + " clip " + path + " " + clip.second) != 0)
            throw std::runtime_error(std::string("r3d_clip.py could not write ") + clip.first);
        seeds.addFile(clip.first, path);
    }
}

} // namespace ZolFuzz
