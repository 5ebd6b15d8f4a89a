#include "RLAScanlines.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace ZolFB {
namespace RLA {

namespace {

// A literal packet carries up to 128 bytes; a run repeats one byte up to 128 times.
constexpr size_t longestPacket = 128;

size_t planesOf(int bits) { return bits <= 8 ? 1 : 2; }

void markPartial(FrameBuffer& fb, const std::string& path)
{
    if (fb.hasAttribute("PartialImage")) return;
    std::cerr << "WARNING: RLA: incomplete image \"" << path << "\"" << std::endl;
    fb.newAttribute<double>("PartialImage", 1.0);
}

// Decodes one record into channel `channel` of `row` (pointing at the active
// window's first pixel); false when the record is too short for its values.
bool decodeRecord(const unsigned char* record, size_t length, int bits, int width, unsigned char* row,
                  size_t pixelBytes)
{
    const unsigned char* end = record + length;
    if (bits == 32)
    {
        // Float channels are stored little-endian, unlike the header and the
        // counts: that is how renderers and other readers have them.
        if (length < size_t(width) * 4) return false;
        for (int x = 0; x < width; ++x) std::memcpy(row + size_t(x) * pixelBytes, record + 4 * x, 4);
        return true;
    }
    if (bits <= 8) return decodePlane(record, end, row, size_t(width), pixelBytes) != nullptr;
    // The high bytes first, then the low bytes; the machine keeps the low byte first.
    const unsigned char* low = decodePlane(record, end, row + 1, size_t(width), pixelBytes);
    return low && decodePlane(low, end, row, size_t(width), pixelBytes);
}

// Moves the samples of the active part of a row up to the full range of
// their type when the depth is below it.
void shiftRow(unsigned char* row, int bits, size_t samples)
{
    if (bits < 8)
        for (size_t i = 0; i < samples; ++i) row[i] = static_cast<unsigned char>(row[i] << (8 - bits));
    else if (bits > 8 && bits < 16)
    {
        auto* values = reinterpret_cast<uint16_t*>(row);
        for (size_t i = 0; i < samples; ++i) values[i] = uint16_t(values[i] << (16 - bits));
    }
}

bool readCount(std::FILE* file, int& count)
{
    unsigned char bytes[2];
    if (std::fread(bytes, 1, 2, file) != 2) return false;
    count = int16_t(uint16_t(bytes[0] << 8 | bytes[1]));
    return true;
}

} // namespace

const unsigned char* decodePlane(const unsigned char* src, const unsigned char* srcEnd, unsigned char* dst,
                                 size_t count, size_t stride)
{
    size_t produced = 0;
    while (produced < count)
    {
        if (src >= srcEnd) return nullptr;
        const int c = int8_t(*src++);
        if (c < 0)
        {
            const size_t literals = size_t(-c);
            if (size_t(srcEnd - src) < literals) return nullptr;
            for (size_t i = 0; i < literals; ++i, ++produced)
                if (produced < count) dst[produced * stride] = src[i];
            src += literals;
        }
        else
        {
            if (src >= srcEnd) return nullptr;
            const unsigned char value = *src++;
            for (int i = 0; i <= c; ++i, ++produced)
                if (produced < count) dst[produced * stride] = value;
        }
    }
    return src;
}

size_t longestRecord(int bits, int activeWidth)
{
    const size_t n = size_t(activeWidth);
    return bits == 32 ? 4 * n : planesOf(bits) * (n + (n + longestPacket - 1) / longestPacket);
}

size_t shortestRecord(int bits, int activeWidth)
{
    const size_t n = size_t(activeWidth);
    return 2 + (bits == 32 ? 4 * n : planesOf(bits) * 2 * ((n + longestPacket - 1) / longestPacket));
}

void readScanlines(std::FILE* file, const RLAHeader& h, const std::vector<int32_t>& offsets, int channels,
                   FrameBuffer& fb, const std::string& path)
{
    const int bits = h.channelBits;
    const int width = h.activeWidth();
    const size_t sampleBytes = fb.bytesPerChannel(), pixelBytes = fb.bytesPerPixel();
    std::vector<unsigned char> record(longestRecord(bits, width));
    for (size_t i = 0; i < offsets.size(); ++i)
    {
        if (offsets[i] < 0 || std::fseek(file, long(offsets[i]), SEEK_SET) != 0)
        {
            markPartial(fb, path);
            return;
        }
        unsigned char* row = fb.scanline<unsigned char>(h.activeBottom - h.windowBottom + int(i)) +
                             size_t(h.activeLeft - h.windowLeft) * pixelBytes;
        for (int channel = 0; channel < channels; ++channel)
        {
            int length = 0;
            const bool good = readCount(file, length) && length >= 0 && size_t(length) <= record.size() &&
                              std::fread(record.data(), 1, size_t(length), file) == size_t(length) &&
                              decodeRecord(record.data(), size_t(length), bits, width,
                                           row + size_t(channel) * sampleBytes, pixelBytes);
            if (!good)
            {
                // What the failed record began to give is cleared with the channels after it.
                for (int x = 0; x < width; ++x)
                    std::memset(row + size_t(x) * pixelBytes + size_t(channel) * sampleBytes, 0,
                                size_t(channels - channel) * sampleBytes);
                markPartial(fb, path);
                break;
            }
        }
        shiftRow(row, bits, size_t(width) * size_t(channels));
    }
}

} // namespace RLA
} // namespace ZolFB
