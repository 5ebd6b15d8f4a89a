/*
 * Turns the header's raw bytes into numbers and texts, and works out frame sizes from the numbers.
 * The bytes must be filled and decode() called before the sizes mean anything, because those use
 * the decoded fields. The texts are cut from the raw bytes at each call instead. One packing table
 * serves both the names and the sizes.
 */
#include "Mistika/MistikaFileHeader.h"

#include <FilmScan/HeaderText.h>

#include <cstring>

namespace ZolMovie {

namespace {

// The texts lie end to end and close the header: 44 + 128 = 172, and 172 + 132 = 304.
const size_t startTextOffset = 44, startTextWidth = 128;
const size_t tapeNameOffset = 172, tapeNameWidth = 132;

uint32_t load32(const unsigned char* bytes, size_t offset, bool swap)
{
    uint32_t value;
    // Copied rather than read through a cast pointer, which would need an aligned address.
    std::memcpy(&value, bytes + offset, sizeof value);
    return swap ? __builtin_bswap32(value) : value;
}

double loadDouble(const unsigned char* bytes, size_t offset, bool swap)
{
    uint64_t word;
    std::memcpy(&word, bytes + offset, sizeof word);
    // Reversed while still an integer, so a half-turned bit pattern is never handled as a double.
    if (swap) word = __builtin_bswap64(word);
    double value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

void store32(unsigned char* bytes, size_t offset, uint32_t value) { std::memcpy(bytes + offset, &value, 4); }

// Each packing with its name and its bytes per pixel, counted in halves.
struct Packing
{
    uint32_t code;
    const char* name;
    // Halves keep YUV422_10 whole: its 2.5 bytes per pixel are stored as 5.
    uint64_t halfBytesPerPixel;
};

const Packing packings[] = {{1000, "RGB", 6},      {1002, "RGBA", 8},          {1008, "YUV422", 4},
                            {1100, "YUV422X2", 8}, {8001, "RGB10", 8},         {8100, "YUV422_10", 5},
                            {8101, "YUV422_10X2", 10}, {8200, "RGBA_16", 16}, {8300, "RGBA_EXR", 16}};

const Packing* findPacking(uint32_t code)
{
    for (const Packing& p : packings)
        if (p.code == code) return &p;
    return nullptr;
}

} // namespace

MistikaFileHeader::MistikaFileHeader()
{
    // Stored in this machine's order, so decode() on a fresh header finds the magic number without
    // swapping.
    store32(m_bytes.data(), 0, magic);
    store32(m_bytes.data(), 4, version);
    store32(m_bytes.data(), 12, alignment);
    store32(m_bytes.data(), 16, 1);
}

bool MistikaFileHeader::decode()
{
    const unsigned char* b = m_bytes.data();
    // Anything but a straight match is tried reversed; the final comparison tells whether that
    // helped. The fields are overwritten even when the answer is false.
    m_swapped = load32(b, 0, false) != magicNumber;
    const bool s = m_swapped;
    magic = load32(b, 0, s);
    version = load32(b, 4, s);
    frames = load32(b, 8, s);
    alignment = load32(b, 12, s);
    width = load32(b, 20, s);
    height = load32(b, 24, s);
    packing = load32(b, 28, s);
    rate = loadDouble(b, 32, s);
    interlacing = load32(b, 40, s);
    return magic == magicNumber;
}

std::string MistikaFileHeader::startText() const
{
    return ZolFB::FilmScan::HeaderText::read(reinterpret_cast<const char*>(m_bytes.data()) + startTextOffset,
                                             startTextWidth);
}

std::string MistikaFileHeader::tapeName() const
{
    return ZolFB::FilmScan::HeaderText::read(reinterpret_cast<const char*>(m_bytes.data()) + tapeNameOffset,
                                             tapeNameWidth);
}

const char* MistikaFileHeader::lookupPacking(uint32_t code)
{
    const Packing* p = findPacking(code);
    return p ? p->name : "Uknonwn";
}

uint64_t MistikaFileHeader::rawFrameBytes() const
{
    const Packing* p = findPacking(packing);
    // The 64-bit factor comes first, so the whole product is 64-bit. RGB10 at 1920 x 1080 gives 8
    // * 1920 * 1080 / 2 = 8294400 bytes. A packing not in the table gives 0.
    return p ? p->halfBytesPerPixel * width * height / 2 : 0;
}

uint64_t MistikaFileHeader::bytesPerFrame() const
{
    if (alignment == 0) return 0;
    const uint64_t raw = rawFrameBytes();
    // With an alignment of 4096, 40000 bytes become 40960, while an exact multiple stays as it is.
    return (raw + alignment - 1) / alignment * alignment;
}

} // namespace ZolMovie
