#include "HeaderScan.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace ZolFB {

namespace {

const unsigned char exrMagic[4] = {0x76, 0x2f, 0x31, 0x01};
const uint32_t versionField = 0xff;
const uint32_t tiledFlag = 0x200;
const uint32_t multiPartFlag = 0x1000;
// Attribute and type names are at most 255 characters (with long names).
const size_t longestName = 255;
// Each chunk takes at least an offset table entry and a chunk header of 8 bytes.
const uint64_t leastChunkBytes = 16;
// A file may hold as little as half the least its headers need.
const uint64_t leastHeldFraction = 2;

uint64_t saturatingProduct(uint64_t a, uint64_t b)
{
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

uint64_t saturatingSum(uint64_t a, uint64_t b)
{
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

uint64_t ceilDiv(uint64_t a, uint64_t b)
{
    return a / b + (a % b != 0);
}

// Scan lines per chunk of each compression, as the library stores them.
uint64_t linesPerChunk(int compression)
{
    switch (compression)
    {
    case 0:
    case 1:
    case 2: return 1;
    case 3:
    case 5: return 16;
    case 4:
    case 6:
    case 7:
    case 8: return 32;
    default: return 256;
    }
}

int32_t littleEndian32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The file, read forward from its start as the scan needs it.
class Source
{
  public:
    explicit Source(const std::string& path) : m_in(path, std::ios::binary)
    {
        if (m_in && m_in.seekg(0, std::ios::end))
        {
            const std::streamoff end = m_in.tellg();
            m_size = end > 0 ? uint64_t(end) : 0;
        }
        m_in.seekg(0);
    }

    uint64_t size() const { return m_size; }
    uint64_t remaining() const { return m_size - m_position; }

    bool read(void* bytes, uint64_t n)
    {
        if (n > remaining() || !m_in.read(static_cast<char*>(bytes), std::streamsize(n))) return false;
        m_position += n;
        return true;
    }
    bool skip(uint64_t n)
    {
        if (n > remaining() || !m_in.seekg(std::streamoff(m_position + n))) return false;
        m_position += n;
        return true;
    }
    // A text ended by a zero byte, of at most longestName characters.
    bool readName(std::string& name)
    {
        name.clear();
        char c;
        while (name.size() <= longestName && read(&c, 1))
        {
            if (c == '\0') return true;
            name += c;
        }
        return false;
    }

  private:
    std::ifstream m_in;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

// What one part's header declares, with the library's defaults.
struct Part
{
    struct Channel
    {
        uint64_t sampleBytes;
        int xSampling;
        int ySampling;
    };

    int64_t width = 64;
    int64_t height = 64;
    int compression = 3;
    std::vector<Channel> channels;
    uint64_t tileWidth = 0;
    uint64_t tileHeight = 0;
    std::string type;
    bool hasChunkCount = false;
    int64_t chunkCount = 0;

    // The least bytes a complete file holds for this part.
    uint64_t leastBytes(bool tiledFile) const
    {
        if (width <= 0 || height <= 0) return 0;
        const bool deep = type.compare(0, 4, "deep") == 0;
        const bool tiled = type == "tiledimage" || (type.empty() && tiledFile);
        uint64_t chunks = ceilDiv(uint64_t(height), linesPerChunk(compression));
        uint64_t pixelBytes = 0, bytesPerPixel = 0;
        for (const Channel& c : channels)
        {
            pixelBytes = saturatingSum(pixelBytes, exrSampleBytes(width, height, c.sampleBytes, c.xSampling, c.ySampling));
            bytesPerPixel += c.sampleBytes;
        }
        if (tiled)
        {
            if (tileWidth == 0 || tileHeight == 0) return 0;
            chunks = saturatingProduct(ceilDiv(uint64_t(width), tileWidth), ceilDiv(uint64_t(height), tileHeight));
            // The library's tile buffers hold whole tiles, however small the window.
            pixelBytes = std::max(pixelBytes, saturatingProduct(saturatingProduct(tileWidth, tileHeight), bytesPerPixel));
        }
        if (deep) pixelBytes = 0;
        return saturatingSum(saturatingProduct(chunks, leastChunkBytes), pixelBytes / exrMostExpansion(compression));
    }
};

[[noreturn]] void refuse(const std::string& path, const std::string& what)
{
    ZolExc::throwWith<IOException>("EXR: ", what, ": ", path);
}

// Bytes of a value of each type that has a fixed layout: the library reads
// that layout whatever the attribute's size field says.
uint64_t fixedValueBytes(const std::string& type)
{
    static const std::pair<const char*, uint64_t> sizes[] = {
        {"box2i", 16},         {"box2f", 16},   {"chromaticities", 32}, {"compression", 1}, {"deepImageState", 1},
        {"double", 8},         {"envmap", 1},   {"float", 4},           {"int", 4},         {"keycode", 28},
        {"lineOrder", 1},      {"m33f", 36},    {"m33d", 72},           {"m44f", 64},       {"m44d", 128},
        {"rational", 8},       {"tiledesc", 9}, {"timecode", 8},        {"v2i", 8},         {"v2f", 8},
        {"v2d", 16},           {"v3i", 12},     {"v3f", 12},            {"v3d", 24}};
    for (const auto& [name, bytes] : sizes)
        if (type == name) return bytes;
    return 0;
}

// Reads what the bound needs from a fixed-size value.
void readFixedValue(const std::string& name, const std::string& type, const unsigned char* v, Part& part)
{
    if (name == "compression" && type == "compression")
        part.compression = v[0];
    else if (name == "dataWindow" && type == "box2i")
    {
        part.width = int64_t(littleEndian32(v + 8)) - littleEndian32(v) + 1;
        part.height = int64_t(littleEndian32(v + 12)) - littleEndian32(v + 4) + 1;
    }
    else if (name == "tiles" && type == "tiledesc")
    {
        part.tileWidth = uint32_t(littleEndian32(v));
        part.tileHeight = uint32_t(littleEndian32(v + 4));
    }
    else if (name == "chunkCount" && type == "int")
    {
        part.hasChunkCount = true;
        part.chunkCount = littleEndian32(v);
    }
}

// A channel list: each channel a name, then its pixel type, linear flag, 3
// reserved bytes and x and y sampling; an empty name ends it.
bool readChannelList(Source& source, Part& part)
{
    std::string channel;
    unsigned char fields[16];
    while (source.readName(channel) && !channel.empty())
    {
        if (!source.read(fields, sizeof fields)) return false;
        part.channels.push_back(
            {littleEndian32(fields) == 1 ? 2u : 4u, littleEndian32(fields + 8), littleEndian32(fields + 12)});
    }
    return channel.empty();
}

// Reads one value as the library does, refusing what would make it allocate
// more than the file holds; false when the header ends early (the library
// reports that).
bool scanValue(Source& source, const std::string& path, const std::string& name, const std::string& type,
               int32_t size, Part& part)
{
    if (const uint64_t bytes = fixedValueBytes(type))
    {
        unsigned char value[128];
        if (!source.read(value, bytes)) return false;
        readFixedValue(name, type, value, part);
        return true;
    }
    if (type == "chlist") return readChannelList(source, part);
    if (type == "preview")
    {
        // width, height, then 4 bytes per pixel
        unsigned char dimensions[8];
        if (!source.read(dimensions, 8)) return false;
        const uint64_t pixelBytes = saturatingProduct(saturatingProduct(uint32_t(littleEndian32(dimensions)),
                                                                        uint32_t(littleEndian32(dimensions + 4))),
                                                      4);
        if (pixelBytes > source.remaining())
            refuse(path, "preview \"" + name + "\" needs " + std::to_string(pixelBytes) + " bytes, the file holds " +
                             std::to_string(source.remaining()) + " more");
        return source.skip(pixelBytes);
    }
    if (type == "stringvector")
    {
        // texts of a length and its bytes, up to the size
        for (int64_t left = size; left > 0;)
        {
            unsigned char lengthBytes[4];
            if (!source.read(lengthBytes, 4)) return false;
            const int32_t length = littleEndian32(lengthBytes);
            if (length < 0 || uint64_t(length) > source.remaining())
                refuse(path, "a text of attribute \"" + name + "\" claims " + std::to_string(length) +
                                 " bytes, the file holds " + std::to_string(source.remaining()) + " more");
            source.skip(uint64_t(length));
            left -= 4 + int64_t(length);
        }
        return true;
    }
    if (uint64_t(size) > source.remaining())
        refuse(path, "attribute \"" + name + "\" claims " + std::to_string(size) + " bytes, the file holds " +
                         std::to_string(source.remaining()) + " more");
    if (name == "type" && type == "string")
    {
        std::vector<char> text(size_t(size), '\0');
        source.read(text.data(), uint64_t(size));
        part.type.assign(text.begin(), text.end());
        return true;
    }
    return source.skip(uint64_t(size));
}

// Reads the attributes of one header from the one named `name` on; false
// when the header ends early.
bool scanHeader(Source& source, const std::string& path, std::string name, Part& part)
{
    std::string type;
    while (!name.empty())
    {
        unsigned char sizeBytes[4];
        if (!source.readName(type) || !source.read(sizeBytes, 4)) return false;
        const int32_t size = littleEndian32(sizeBytes);
        if (size < 0) refuse(path, "attribute \"" + name + "\" claims " + std::to_string(size) + " bytes");
        if (!scanValue(source, path, name, type, size, part) || !source.readName(name)) return false;
    }
    return true;
}

} // namespace

uint64_t exrMostExpansion(int compression)
{
    switch (compression)
    {
    case 0: return 1;
    case 1: return 64;
    case 2:
    case 3:
    case 4: return 1032;
    case 5: return 1376; // 32-bit floats become 24 bits before zlib
    case 6: return 3;
    case 7: return 11;
    default: return 66048;
    }
}

uint64_t exrSampleBytes(int64_t width, int64_t height, uint64_t sampleBytes, int xSampling, int ySampling)
{
    if (width <= 0 || height <= 0) return 0;
    const uint64_t columns = uint64_t(width) / uint64_t(std::max(1, xSampling));
    const uint64_t rows = uint64_t(height) / uint64_t(std::max(1, ySampling));
    return saturatingProduct(saturatingProduct(columns, rows), sampleBytes);
}

void scanExrHeaders(const std::string& path)
{
    Source source(path);
    unsigned char start[8];
    if (!source.read(start, 8) || std::memcmp(start, exrMagic, 4) != 0) return;
    const uint32_t version = uint32_t(littleEndian32(start + 4));
    if ((version & versionField) != 2) return;
    const bool multiPart = version & multiPartFlag;
    const bool tiledFile = !multiPart && (version & tiledFlag);

    // One header, or (multi-part) headers up to an empty one.
    uint64_t least = 0, largestBytes = 0;
    Part largest;
    std::string name;
    while (source.readName(name) && !name.empty())
    {
        Part part;
        if (!scanHeader(source, path, name, part)) return;
        if (part.hasChunkCount && (part.chunkCount < 0 || saturatingProduct(uint64_t(part.chunkCount), 8) > source.size()))
            refuse(path, "chunk count " + std::to_string(part.chunkCount) + " outgrows the file of " +
                             std::to_string(source.size()) + " bytes");
        const uint64_t bytes = part.leastBytes(tiledFile);
        least = saturatingSum(least, bytes);
        if (bytes >= largestBytes)
        {
            largestBytes = bytes;
            largest = part;
        }
        if (!multiPart) break;
    }
    if (least / leastHeldFraction <= source.size()) return;
    refuse(path, "data window " + std::to_string(largest.width) + " x " + std::to_string(largest.height) +
                     " needs more pixel data than the file of " + std::to_string(source.size()) + " bytes can hold");
}

} // namespace ZolFB
