// Seeds of fuzz_fmt_targa: files of the Targa tests' byte-by-byte builder
// (make_tga.py): raw and run-length, 16, 24 and 32 bits, an image ID and a
// colour map, and a footer with an extension area.
#include <SeedFolder.h>

#include <ZolTest/TempDir.h>

#include <stdexcept>

namespace ZolFuzz {

void writeTargaSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_targa", 1);
    const std::vector<uint64_t> ioMethods = {0, 1, 2, 3};
    const std::pair<const char*, const char*> files[] = {
        {"raw24", "width=3 height=2 pixels=010203040506070809101112131415161718"},
        {"raw32-top", "width=2 height=2 depth=32 descriptor=40 pixels=01020304050607080910111213141516"},
        {"raw16", "width=4 height=1 depth=16 pixels=ff7f007ce0031f00"},
        {"rle24", "type=10 width=3 height=2 pixels=83010203" "01a0b0c0d0e0f0"},
        {"rle32-right", "type=10 width=2 height=2 depth=32 descriptor=24 pixels=8301020304"},
        {"id-map", "width=2 height=1 id=shot cmaptype=1 cmaplength=2 cmapsize=24 pixels=010203040506"},
        {"extension", "width=1 height=1 pixels=010203 footer=1 ext=1 author=Ann year=2024 month=3 day=5 jobh=1 "
                      "software=Painter version=250 letter=b gnum=22 gden=10 attr=3"},
    };
    for (const auto& file : files)
    {
        const std::string path = seeds.scratch() + "/" + file.first + ".tga";
        if (ZolTest::run(std::string("python3 ") + MAKE_TGA + " " + path + " " + file.second) != 0)
            throw std::runtime_error(std::string("make_tga.py could not write ") + file.first);
        seeds.addFile(file.first, path, ioMethods);
    }
}

} // namespace ZolFuzz
