// Seeds of fuzz_mp4v2: movies of the MP4 reader tests' box builder, with each
// atom the movie plug-in asks for, and one movie made by the ffmpeg tool.
#include <MP4BoxBytes.h>
#include <SeedFolder.h>

#include <cstdlib>

namespace ZolFuzz {

void writeMp4v2Seeds(const std::string& root)
{
    using namespace MP4Test;
    SeedFolder seeds(root, "fuzz_mp4v2", 0);
    const std::string head = box("ftyp", "isom") + box("mdat", std::string(16, 'x'));
    seeds.add("nclc", head + movie(nclcColour(9, 16, 9)));
    seeds.add("prof", head + movie(box("colr", "prof" + std::string("ICC!")) + box("ACLR", "ACLR0001" + bigEndian(2, 4))));
    seeds.add("timecode", head + movie(box("name", bigEndian(4, 2) + bigEndian(0, 2) + "tc01"), "tmcd"));
    seeds.add("large-size-box", head + bigEndian(1, 4) + "free" + bigEndian(20, 8) + "four" + movie(nclcColour(1, 1, 1)));

    // When the tool is there: a real movie with its colour atom.
    const std::string path = seeds.scratch() + "/f.mp4";
    const std::string command = "ffmpeg -v quiet -y -f lavfi -i testsrc=size=16x16:rate=4 -frames:v 2 "
                                "-c:v mpeg4 -color_primaries bt709 -color_trc bt709 -colorspace bt709 "
                                "-movflags +write_colr " + path;
    if (std::system(command.c_str()) == 0) seeds.addFile("ffmpeg", path);
}

} // namespace ZolFuzz
