#ifndef ZOL_TEST_MP4BOXBYTES_H
#define ZOL_TEST_MP4BOXBYTES_H

// ISO base media boxes built byte by byte, independently of the reader.

#include <cstdint>
#include <string>

namespace MP4Test {

inline std::string bigEndian(uint64_t value, int width)
{
    std::string bytes(size_t(width), '\0');
    for (int i = width - 1; i >= 0; --i, value >>= 8) bytes[size_t(i)] = char(value & 0xFF);
    return bytes;
}

inline std::string box(const std::string& type, const std::string& payload)
{
    return bigEndian(payload.size() + 8, 4) + type + payload;
}

// A movie box with one track (id 7, media handler `handler`) whose 'avc1'
// sample entry holds `entryChildren`.
inline std::string movie(const std::string& entryChildren, const char* handler = "vide")
{
    const std::string tkhd = box("tkhd", std::string(12, '\0') + bigEndian(7, 4) + std::string(64, '\0'));
    const std::string hdlr = box("hdlr", std::string(8, '\0') + handler + std::string(12, '\0'));
    const std::string entry = box("avc1", std::string(78, '\0') + entryChildren);
    const std::string stsd = box("stsd", std::string(4, '\0') + bigEndian(1, 4) + entry);
    const std::string mdia = box("mdia", hdlr + box("minf", box("stbl", stsd)));
    return box("moov", box("trak", tkhd + mdia));
}

// A colour atom with the three codes of an 'nclc' description.
inline std::string nclcColour(uint16_t primaries, uint16_t transfer, uint16_t matrix)
{
    return box("colr", "nclc" + bigEndian(primaries, 2) + bigEndian(transfer, 2) + bigEndian(matrix, 2));
}

} // namespace MP4Test

#endif
