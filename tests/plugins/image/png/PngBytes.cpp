/*
 * Assembles whole PNG files in memory from a header description, optional chunks and raw rows.
 * file() writes the signature and the header, then the added chunks in the order they came, then
 * all rows compressed into one IDAT, and the end chunk; each chunk gets its length and checksum
 * from chunk(). Values are written as given, without checking them against each other, so a test
 * can also describe an impossible image.
 */
#include "PngBytes.h"

#include <ZolTest/FileBytes.h>

#include <zlib.h>

#include <stdexcept>

namespace PngTest {

void put32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

Bytes chunk(const std::string& type, const Bytes& payload)
{
    Bytes out;
    put32(out, uint32_t(payload.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), payload.begin(), payload.end());
    // The checksum covers type and payload but not the length, so the first four bytes are
    // skipped. The inner call supplies zlib's starting value.
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, uInt(out.size() - 4));
    put32(out, uint32_t(crc));
    return out;
}

Bytes deflate(const Bytes& data)
{
    // compressBound gives the worst case. compress then overwrites size with the real length, and
    // the vector is trimmed to it.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress(out.data(), &size, data.data(), uLong(data.size())) != Z_OK) throw std::runtime_error("zlib failed");
    out.resize(size);
    return out;
}

Bytes PngBytes::file() const
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    // The three zeros are the compression method, the filter method and no interlacing.
    header.insert(header.end(), {bitDepth, colorType, 0, 0, 0});
    const Bytes ihdr = chunk("IHDR", header);
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    for (const auto& c : chunks)
    {
        const Bytes bytes = chunk(c.first, c.second);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    Bytes raw;
    for (const Bytes& row : rows)
    {
        // Every row starts with its filter type; 0 means the samples are stored unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    const Bytes idat = chunk("IDAT", deflate(raw));
    out.insert(out.end(), idat.begin(), idat.end());
    const Bytes iend = chunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

void PngBytes::write(const std::string& path) const { ZolTest::writeFileBytes(path, file()); }

std::vector<Bytes> rampRows(uint32_t width, uint32_t height, int samplesPerPixel, int bitDepth)
{
    std::vector<Bytes> rows;
    const uint32_t maximum = (1u << bitDepth) - 1;
    for (uint32_t y = 0; y < height; ++y)
    {
        Bytes row;
        uint32_t bits = 0;
        int used = 0;
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < samplesPerPixel; ++c)
            {
                // The ramp wraps at the depth's range. For x = 2, y = 1, c = 1 the sum is 14 + 13
                // + 29 = 56, stored as it is in 8 bits and as 56 * 997 = 55832 in 16. The factor
                // makes both bytes of a 16-bit sample vary.
                const uint32_t value = (x * 7 + y * 13 + uint32_t(c) * 29) * (bitDepth == 16 ? 997u : 1u) % (maximum + 1);
                if (bitDepth >= 8)
                {
                    if (bitDepth == 16) row.push_back(uint8_t(value >> 8));
                    row.push_back(uint8_t(value));
                    continue;
                }
                // Small samples fill a byte from its high end: 1, 2, 3, 0 at depth 2 become 01 10
                // 11 00, or 0x6c. The depth must divide 8, because the byte is flushed when
                // exactly 8 bits are in use.
                bits = bits << bitDepth | value;
                used += bitDepth;
                if (used == 8)
                {
                    row.push_back(uint8_t(bits));
                    bits = 0;
                    used = 0;
                }
            }
        // A row ends on a whole byte. Three samples of depth 2 use 6 bits and are shifted up by 2,
        // leaving zeros at the low end.
        if (used) row.push_back(uint8_t(bits << (8 - used)));
        rows.push_back(row);
    }
    return rows;
}

} // namespace PngTest
