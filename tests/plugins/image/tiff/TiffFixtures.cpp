#include "TiffFixtures.h"

#include <ZolTest/TempDir.h>

#include <fstream>
#include <stdexcept>

namespace TiffTest {

uint32_t RawImage::sample(int x, int y, int c) const
{
    const size_t at = ((size_t(y) * width + x) * samples + c) * bytes;
    uint32_t value = 0;
    for (int b = 0; b < bytes; ++b) value |= uint32_t(data[at + b]) << (8 * b);
    return value;
}

RawImage writeRaw(const std::string& path, int width, int height, int samples, int bytes,
                  const std::vector<unsigned char>& data)
{
    RawImage raw;
    raw.width = width, raw.height = height, raw.samples = samples, raw.bytes = bytes, raw.data = data;
    raw.path = path;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return raw;
}

RawImage writeRaw(const std::string& path, int width, int height, int samples, int bytes, int seed)
{
    std::vector<unsigned char> data(size_t(width) * height * samples * bytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (unsigned char)(i * 37 + i / 251 * 11 + seed * 101);
    return writeRaw(path, width, height, samples, bytes, data);
}

void runTool(const std::string& command)
{
    std::string output;
    if (ZolTest::run(command + " 2>&1", &output) != 0) throw std::runtime_error("failed: " + command + "\n" + output);
}

const std::string& raw2tiff(const RawImage& raw, const std::string& out, const std::string& options)
{
    runTool("raw2tiff -w " + std::to_string(raw.width) + " -l " + std::to_string(raw.height) + " -b " +
            std::to_string(raw.samples) + " " + options + " " + raw.path + " " + out);
    return out;
}

const std::string& tiffcp(const std::string& in, const std::string& out, const std::string& options)
{
    runTool("tiffcp " + options + " " + in + " " + out);
    return out;
}

void patchEntry(const std::string& path, int tag, uint32_t value)
{
    runTool("python3 -c '\n"
            "import struct, sys\n"
            "path, tag, value = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
            "d = bytearray(open(path, \"rb\").read())\n"
            "ifd = struct.unpack(\"<I\", d[4:8])[0]\n"
            "for i in range(struct.unpack(\"<H\", d[ifd:ifd + 2])[0]):\n"
            "    e = ifd + 2 + 12 * i\n"
            "    t, kind, n = struct.unpack(\"<HHI\", d[e:e + 8])\n"
            "    if t != tag or kind not in (3, 4): continue\n"
            "    fmt = \"<%d%s\" % (n, \"H\" if kind == 3 else \"I\")\n"
            "    at = e + 8 if struct.calcsize(fmt) <= 4 else struct.unpack(\"<I\", d[e + 8:e + 12])[0]\n"
            "    d[at:at + struct.calcsize(fmt)] = struct.pack(fmt, *([value] * n))\n"
            "open(path, \"wb\").write(d)\n"
            "' " + path + " " + std::to_string(tag) + " " + std::to_string(value));
}

const std::string& directoryFirst(const std::string& in, const std::string& out)
{
    runTool(std::string("python3 ") + DIRECTORY_FIRST + " " + in + " " + out);
    return out;
}

const std::vector<Layout>& layouts()
{
    static const std::vector<Layout> list = {{"strips", false, false},
                                             {"separate strips", false, true},
                                             {"tiles", true, false},
                                             {"separate tiles", true, true}};
    return list;
}

const std::vector<std::string>& compressions()
{
    static const std::vector<std::string> list = {"none", "lzw", "zip", "packbits"};
    return list;
}

std::string layoutFile(const RawImage& raw, const Layout& layout, const std::string& compression,
                       const std::string& out)
{
    const std::string bits = std::to_string(raw.bytes * 8);
    if (!layout.separate)
    {
        const std::string base = out + ".base.tif";
        raw2tiff(raw, base, std::string("-d ") + (raw.bytes == 1 ? "byte" : "short") + " -p rgb -c none");
        return tiffcp(base, out, std::string(layout.tiled ? "-t -w 64 -l 64" : "-s -r 16") + " -c " + compression);
    }
    const std::string names[][2] = {{"none", "None"}, {"lzw", "LZW"}, {"zip", "Zip"}, {"packbits", "RLE"}};
    std::string name = compression;
    for (const auto& n : names)
        if (compression == n[0]) name = n[1];
    runTool("convert -size " + std::to_string(raw.width) + "x" + std::to_string(raw.height) + " -depth " + bits +
            " -endian LSB rgb:" + raw.path + " -interlace plane -define " +
            (layout.tiled ? "tiff:tile-geometry=64x64" : "tiff:rows-per-strip=16") + " -compress " + name + " " + out);
    return out;
}

} // namespace TiffTest
