/*
 * Fills the planes of a frame buffer from verbatim or run-length coded SGI data, after a size
 * check meant to run before the buffer is shaped. Planes are visited through nextPlane() and rows
 * in storage order, so row r of channel c belongs to table entry c * ysize + r. The two readers
 * treat missing data differently: verbatim data that ends early gives a partial image, whereas a
 * run-length file with a missing or malformed row throws.
 */
#include "SGIPixels.h"

#include <FilmScan/FileBytes.h>
#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZolFB {
namespace SGI {

namespace {

// A packet's count is its counter's low seven bits.
constexpr unsigned longestPacket = 0x7f;

// Widened before multiplying, because two 16-bit factors can exceed the range of int.
uint64_t planeRows(const Header& h) { return uint64_t(h.zsize) * h.ysize; }

// The bytes a row takes at most: every value a literal, behind one counter per
// packet, and the closing counter.
uint64_t longestRowBytes(const Header& h)
{
    // For 200 one-byte values there are (200 + 126) / 127 = 2 packets, hence 200 + 2 + 1 = 203
    // bytes; two-byte values double that, as counters are as wide as values.
    return uint64_t(h.bytesPerChannel) * (h.xsize + (h.xsize + longestPacket - 1) / longestPacket + 1);
}

// The bytes a row takes at least: runs of the longest length and the closing counter.
uint64_t shortestRowBytes(const Header& h)
{
    // A run takes a counter and a value, so 200 one-byte values need at least 2 * 2 + 1 = 5 bytes.
    return uint64_t(h.bytesPerChannel) * (2 * ((h.xsize + longestPacket - 1) / longestPacket) + 1);
}

void swap16(unsigned char* data, size_t values)
{
    for (size_t i = 0; i < values; ++i) std::swap(data[2 * i], data[2 * i + 1]);
}

// Decodes one stored row of `bytes` (already in the machine's order) into
// `out`; values the row does not give are cleared.
template <typename Value>
bool decodeRow(const unsigned char* bytes, size_t length, Value* out, int width)
{
    // A trailing byte that does not make a whole value is ignored.
    const size_t values = length / sizeof(Value);
    size_t in = 0;
    int x = 0;
    auto next = [&](Value& v) {
        if (in >= values) return false;
        std::memcpy(&v, bytes + in * sizeof(Value), sizeof(Value));
        ++in;
        return true;
    };
    // With one-byte values and a width of 8, the bytes 83 a b c 02 d 00 (counters in hex) give a b
    // c d d and three zeros. Bit 7 marks literals, and a zero count closes the row. Running out of
    // input between packets also ends the row normally; running out inside one is a failure.
    Value counter;
    while (next(counter))
    {
        const unsigned count = unsigned(counter) & longestPacket;
        if (count == 0) break;
        // Keeps x from ever passing width, so the copies and fills below stay inside the row.
        if (count > unsigned(width - x)) return false;
        if (counter & 0x80)
        {
            if (values - in < count) return false;
            std::memcpy(out + x, bytes + in * sizeof(Value), count * sizeof(Value));
            in += count;
        }
        else
        {
            Value v;
            if (!next(v)) return false;
            std::fill(out + x, out + x + count, v);
        }
        x += int(count);
    }
    std::fill(out + x, out + width, Value(0));
    return true;
}

} // namespace

void checkDataSize(std::FILE* file, const Header& h, const std::string& path)
{
    const int64_t held = FilmScan::bytesLeftIn(file);
    // A negative result gives no size to compare with, so the check is skipped and the readers'
    // own read tests have to catch a short file.
    if (held < 0) return;
    if (h.storage == 1)
    {
        // Each row has a four-byte start and a four-byte length. The test that follows also keeps
        // the later subtraction from wrapping below zero.
        const uint64_t tableBytes = planeRows(h) * 8;
        if (uint64_t(held) < tableBytes) ZolExc::throwWith<IOException>("IOsgi: premature eof or failure: ", path);
        if (!FilmScan::plausibleDataSize(planeRows(h) * shortestRowBytes(h), uint64_t(held) - tableBytes))
            ZolExc::throwWith<IOException>("IOsgi: bad RLE table: ", path);
    }
    else if (!FilmScan::plausibleDataSize(
                 FilmScan::leastPixelDataBytes(h.xsize, h.ysize, h.zsize, 8u * h.bytesPerChannel), uint64_t(held)))
        ZolExc::throwWith<IOException>("IOsgi: premature eof or failure: ", path);
}

void readVerbatim(std::FILE* file, const Header& h, FrameBuffer& fb, const std::string& path)
{
    const size_t rowBytes = size_t(h.xsize) * h.bytesPerChannel;
    bool partial = false;
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
        for (int row = 0; row < plane->height(); ++row)
        {
            unsigned char* out = plane->scanline<unsigned char>(row);
            // Once data has run out, the remaining rows of this and the following planes are still
            // visited, so that they are cleared.
            if (partial)
            {
                std::memset(out, 0, rowBytes);
                continue;
            }
            // A value the file holds only half of is cleared with the rest.
            const size_t got = std::fread(out, 1, rowBytes, file);
            // With two-byte values, 101 bytes read of a 200-byte row keep 100; the other 100 bytes
            // are cleared and 50 values are swapped.
            const size_t whole = got - got % h.bytesPerChannel;
            if (whole < rowBytes)
            {
                std::memset(out + whole, 0, rowBytes - whole);
                partial = true;
            }
            if (h.bytesPerChannel == 2 && h.swap) swap16(out, whole / 2);
        }
    if (partial) fb.newAttribute<double>("PartialImage", 1.0);
}

void readRLE(std::FILE* file, const Header& h, FrameBuffer& fb, const std::string& path)
{
    const size_t entries = size_t(planeRows(h));
    std::vector<uint32_t> starts(entries), lengths(entries);
    if (std::fread(starts.data(), 4, entries, file) != entries || std::fread(lengths.data(), 4, entries, file) != entries)
        ZolExc::throwWith<IOException>("IOsgi: premature eof or failure: ", path);
    if (h.swap)
        for (size_t i = 0; i < entries; ++i)
        {
            starts[i] = __builtin_bswap32(starts[i]);
            lengths[i] = __builtin_bswap32(lengths[i]);
        }
    const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
    // Bounding the lengths before the row buffer is allocated keeps a corrupt table from asking
    // for gigabytes. The minimum and maximum exist only if the tables have entries, which relies
    // on the header check refusing empty images.
    if (*shortest < 1 || *longest > longestRowBytes(h)) ZolExc::throwWith<IOException>("IOsgi: bad RLE table: ", path);

    std::vector<unsigned char> row(*longest);
    size_t entry = 0;
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
        for (int r = 0; r < plane->height(); ++r, ++entry)
        {
            const size_t length = lengths[entry];
            // Every row is sought by its own start, so rows may lie in any order or share stored
            // bytes; the swap below changes only the buffer, which is read anew each time.
            if (std::fseek(file, long(starts[entry]), SEEK_SET) != 0 || std::fread(row.data(), 1, length, file) != length)
                ZolExc::throwWith<IOException>("IOsgi: premature eof or failure: ", path);
            if (h.bytesPerChannel == 2 && h.swap) swap16(row.data(), length / 2);
            const bool decoded = h.bytesPerChannel == 1
                                     ? decodeRow(row.data(), length, plane->scanline<uint8_t>(r), h.xsize)
                                     : decodeRow(row.data(), length, plane->scanline<uint16_t>(r), h.xsize);
            if (!decoded) ZolExc::throwWith<IOException>("bad scanline: ", path);
        }
}

} // namespace SGI
} // namespace ZolFB
