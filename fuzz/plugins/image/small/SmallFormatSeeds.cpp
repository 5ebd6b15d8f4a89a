// Seeds of fuzz_fmt_small: small files of each reader, made as the tests
// make theirs, each led by the byte that picks its reader.
#include <RLAFiles.h>
#include <SGIFiles.h>
#include <SeedFolder.h>

#include <cstdint>
#include <cstring>

namespace ZolFuzz {

namespace {

// Values of the input's first byte. The numbers must keep the order of the target's readers array,
// which the low three bits index; AllChannels is the fourth bit, so RLA | AllChannels is 13.
enum Reader : uint64_t
{
    MRay = 0,
    YUV = 1,
    Depth = 2,
    RGBE = 3,
    SGI = 4,
    RLA = 5,
    AllChannels = 8
};

// A little-endian depth file of 3 x 2 depths, one of them far.
std::string depthFile()
{
    // 136 bytes of header (magic 4, size 4, 32 floats 128), then six 4-byte depths.
    std::string file(136 + 24, '\0');
    const uint32_t magic = 0x2F0867AB;
    const uint16_t size[2] = {3, 2};
    const float depths[6] = {0.5f, 1e30f, 2.0f, 3.0f, -1.0f, 9.9e29f};
    std::memcpy(&file[0], &magic, 4);
    std::memcpy(&file[4], size, 4);
    for (int i = 0; i < 32; ++i)
    {
        const float v = float(i % 5 == 0);
        std::memcpy(&file[size_t(8 + 4 * i)], &v, 4);
    }
    std::memcpy(&file[136], depths, 24);
    return file;
}

// An 8 x 2 Radiance file: one run-length scan line, one flat.
std::string rgbeFile()
{
    std::string file = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n";
    // The marker 2, 2 and the width 8, high byte first. The explicit length keeps the zero byte,
    // at which a plain literal would end.
    file += std::string("\x02\x02\x00\x08", 4);
    // A count above 128 repeats the next byte count - 128 times; a smaller one copies that many
    // bytes. Red is eight 0x40, green four 0x10 and then 0x20 to 0x23, blue eight 0x05, exponent
    // eight 0x81. Each channel must come to 8.
    file += std::string("\x88\x40\x84\x10\x04\x20\x21\x22\x23\x88\x05\x88\x81", 13);
    // Flat pixels of four bytes; starting with 0x80 rather than 2, 2, the line isn't taken for
    // run-length data.
    for (int i = 0; i < 8; ++i) file += std::string("\x80\x40\x20\x81", 4);
    return file;
}

} // namespace

// Adds at least one file per reader, each under the option byte that leads the target to that
// reader.
void writeSmallFormatSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_fmt_small", 1);
    seeds.add("mray", "ray3.4,640,480,a,b,c,d,e\n", {MRay});
    seeds.add("yuv", std::string(64, '\x80'), {YUV});
    seeds.add("depth", depthFile(), {Depth});
    seeds.add("rgbe", rgbeFile(), {RGBE});
    std::vector<int> values(4 * 3 * 3);
    // The largest value is 35 * 7 = 245, so the same samples fit both the one-byte and the
    // two-byte file.
    for (size_t i = 0; i < values.size(); ++i) values[i] = int(i * 7);
    seeds.add("sgi-verbatim", verbatimSGI(1, 4, 3, 3, values), {SGI});
    seeds.add("sgi-verbatim16", verbatimSGI(2, 4, 3, 3, values), {SGI});
    // The first row is three 9s, the literals 4 and 5, and a zero count; the length 6 keeps that
    // zero.
    seeds.add("sgi-rle", rleSGI(6, 2, 1, {std::string("\x03\x09\x82\x04\x05\x00", 6), "\x81\x07"}), {SGI});
    const std::string& folder = seeds.scratch();
    seeds.addFile("rla", writeRLA(folder, "rla.rla", "{'channels':(3,1,1),'rows':[[lit8([1,2,3,4])]*5]*2}"),
                  {RLA, RLA | AllChannels});
    // 1023 is the largest 10-bit sample. The active window is 2 x 2 inside a 4 x 3 frame, so each
    // row holds two samples per channel.
    seeds.addFile("rla16", writeRLA(folder, "rla16.rla", "{'bits':10,'window':(0,3,0,2),'active':(1,2,1,2),"
                                                         "'rows':[[lit16([1,1023])]*3]*2}"),
                  {RLA});
    seeds.addFile("rla-float", writeRLA(folder, "rlaf.rla", "{'bits':32,'rows':[[f32([1,2,3,4])]*3]*2}"), {RLA});
    seeds.addFile("rpf", writeRLA(folder, "i.rpf", "{'program':b'BrisquenHQ ZNCP','info':struct.pack('<h',1000)+"
                                                   "bytes(range(130))*2,'rows':[[run8(4,1)]*9]*2}"),
                  {RLA | AllChannels});
}

} // namespace ZolFuzz
