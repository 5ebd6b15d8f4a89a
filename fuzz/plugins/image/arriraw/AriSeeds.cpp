// Seeds of fuzz_fmt_arriraw: frames of the ARRI raw tests' header builder
// (ari_frame.py): plain, with VFX, clip, timecode and matrix fields, flipped,
// of a newer image-content version, and cut short.
#include <SeedFolder.h>

#include <ZolTest/TempDir.h>

#include <stdexcept>

namespace ZolFuzz {

void writeArriSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_arriraw", 1);
    const std::vector<uint64_t> choices = {0, 1, 2, 5, 12, 0x33};
    const std::pair<const char*, const char*> frames[] = {
        {"plain", "--active 16 8 --full 20 10"},
        {"fields", "--active 16 8 --set 1080:I:56 1096:I:1234567890 1092:I:1 424:I:0x10203040 708:I:3 128:f:1 "
                   "616:Q:0x100000002 304:I:2 --bytes 1688:414243447f"},
        {"flip", "--active 3414 2 --set 200:I:3 196:f:2"},
        {"newer", "--active 16 8 --set 88:I:5"},
        {"short", "--length 100"},
    };
    for (const auto& frame : frames)
    {
        const std::string path = seeds.scratch() + "/" + frame.first + ".ari";
        if (ZolTest::run(std::string("python3 ") + ARI_FRAME + " " + path + " " + frame.second) != 0)
            throw std::runtime_error(std::string("ari_frame.py could not write ") + frame.first);
        seeds.addFile(frame.first, path, choices);
    }
}

} // namespace ZolFuzz
