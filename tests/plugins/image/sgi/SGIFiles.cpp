/*
 * Builds SGI files in memory byte by byte, and reads binary PPM or PGM files back into ints for
 * comparison. Both file builders start with the header function's 512 bytes and append their data
 * to it. Fields wider than a byte are stored high byte first by shifting, whatever the machine's
 * own order. Sizes are never checked against the data, which lets a test claim more than it
 * supplies.
 */
#include "SGIFiles.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

void put16(std::string& s, size_t at, int v)
{
    s[at] = char(v >> 8);
    s[at + 1] = char(v & 0xff);
}

void put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

} // namespace

std::string sgiHeader(int storage, int bytesPerChannel, int dimension, int x, int y, int z, uint32_t colorMap)
{
    std::string h(512, '\0');
    put16(h, 0, 474);
    h[2] = char(storage);
    h[3] = char(bytesPerChannel);
    put16(h, 4, dimension);
    put16(h, 6, x);
    put16(h, 8, y);
    put16(h, 10, z);
    put32(h, 104, colorMap);
    return h;
}

std::string verbatimSGI(int bytesPerChannel, int x, int y, int z, const std::vector<int>& values)
{
    std::string file = sgiHeader(0, bytesPerChannel, 3, x, y, z);
    for (const int v : values)
    {
        if (bytesPerChannel == 2) file += char(v >> 8);
        file += char(v & 0xff);
    }
    return file;
}

std::string rleSGI(int x, int y, int z, const std::vector<std::string>& rows)
{
    std::string file = sgiHeader(1, 1, 3, x, y, z);
    std::string tables(rows.size() * 8, '\0');
    // Row data starts behind both tables: two rows give 512 + 16 = 528.
    uint32_t at = uint32_t(512 + tables.size());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        put32(tables, r * 4, at);
        put32(tables, (rows.size() + r) * 4, uint32_t(rows[r].size()));
        at += uint32_t(rows[r].size());
    }
    file += tables;
    for (const std::string& row : rows) file += row;
    return file;
}

NetpbmImage readNetpbm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    NetpbmImage image;
    in >> magic >> image.width >> image.height >> image.maxValue;
    // Exactly one whitespace byte separates the maximum from the samples; skipping more could
    // swallow samples that look like whitespace.
    in.get();
    image.channels = magic == "P6" ? 3 : 1;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t bytes = image.maxValue > 255 ? 2 : 1;
    // An odd last byte of 16-bit data is dropped. The casts keep bytes from 0x80 up from turning
    // negative.
    for (size_t i = 0; i + bytes <= data.size(); i += bytes)
        image.samples.push_back(bytes == 2 ? (uint8_t(data[i]) << 8 | uint8_t(data[i + 1])) : uint8_t(data[i]));
    return image;
}
