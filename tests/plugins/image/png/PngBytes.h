#ifndef ZOL_TEST_PNGBYTES_H
#define ZOL_TEST_PNGBYTES_H

// PNG files built chunk by chunk with zlib, independently of libpng, so the
// reader meets exactly the bytes a case needs (and damage where it wants it).

#include <cstdint>
#include <string>
#include <vector>

namespace PngTest {

using Bytes = std::vector<uint8_t>;

struct PngBytes
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 8;
    uint8_t colorType = 2;
    // Rows of packed samples as the file stores them (big-endian 16-bit),
    // without the filter byte.
    std::vector<Bytes> rows;
    // Chunks placed between the header and the image data: (type, payload).
    std::vector<std::pair<std::string, Bytes>> chunks;

    PngBytes(uint32_t w, uint32_t h, uint8_t depth, uint8_t type) : width(w), height(h), bitDepth(depth), colorType(type) {}

    void add(const std::string& type, const Bytes& payload) { chunks.emplace_back(type, payload); }
    // The whole file.
    Bytes file() const;
    void write(const std::string& path) const;
};

// One chunk with its length and CRC.
Bytes chunk(const std::string& type, const Bytes& payload);
// Big-endian 32-bit number.
void put32(Bytes& out, uint32_t value);
// zlib's compression of `data`.
Bytes deflate(const Bytes& data);

// A ramp of rows for the given layout: sample value (x * 7 + y * 13 + c * 29) scaled to the depth.
std::vector<Bytes> rampRows(uint32_t width, uint32_t height, int samplesPerPixel, int bitDepth);

} // namespace PngTest

#endif
