/*
 * Parses the leading header into machine byte order, rejects what the pixel readers cannot handle,
 * and derives channel names from the channel count. Byte order is detected from the magic number
 * alone, and the result is kept in the header for the later decoding of tables and samples. The
 * fields are validated after any swapping, since their limits make sense in machine order only.
 */
#include "SGIHeader.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <cstring>

namespace ZolFB {
namespace SGI {

namespace {

uint16_t field16(const unsigned char* header, size_t offset)
{
    // Copied in the machine's order; readHeader swaps afterwards if the magic number shows that it
    // must.
    uint16_t v;
    std::memcpy(&v, header + offset, 2);
    return v;
}

uint32_t field32(const unsigned char* header, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, header + offset, 4);
    return v;
}

bool valid(const Header& h)
{
    return h.storage <= 1 && (h.bytesPerChannel == 1 || h.bytesPerChannel == 2) && h.dimension >= 1 &&
           h.dimension <= 3 && h.colorMap == 0 && h.zsize > 0 && FilmScan::plausibleImageSize(h.xsize, h.ysize);
}

} // namespace

Header readHeader(std::FILE* file, const std::string& path)
{
    unsigned char bytes[Header::bytes] = {};
    // A short read is not reported at once: the zero-filled array keeps the parsing below defined,
    // and the file is then refused with the bad magic message.
    const bool whole = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    Header h;
    h.magic = field16(bytes, 0);
    h.storage = bytes[2];
    h.bytesPerChannel = bytes[3];
    h.dimension = field16(bytes, 4);
    h.xsize = field16(bytes, 6);
    h.ysize = field16(bytes, 8);
    h.zsize = field16(bytes, 10);
    h.colorMap = field32(bytes, 104);
    // 474 is 0x01DA; read in the opposite order it appears as 0xDA01, which is how a foreign file
    // is recognized. The storage and bytes-per-channel fields are single bytes and need no swap.
    if (h.magic == __builtin_bswap16(Header::magicNumber))
    {
        h.swap = true;
        h.magic = Header::magicNumber;
        h.dimension = __builtin_bswap16(h.dimension);
        h.xsize = __builtin_bswap16(h.xsize);
        h.ysize = __builtin_bswap16(h.ysize);
        h.zsize = __builtin_bswap16(h.zsize);
        h.colorMap = __builtin_bswap32(h.colorMap);
    }
    if (!whole || h.magic != Header::magicNumber)
        ZolExc::throwWith<IOException>("Bad magic number in SGI file \"", path, "\"");
    if (!valid(h)) ZolExc::throwWith<IOException>("SGI header has non-standard values: ", path);
    return h;
}

std::vector<std::string> channelNames(int channels, const std::string& path)
{
    switch (channels)
    {
    case 1: return {"Y"};
    case 2: return {"Y", "A"};
    case 3: return {"R", "G", "B"};
    case 4: return {"R", "G", "B", "A"};
    default: break;
    }
    static const std::string letters = "RGBAZabcdefghikjlmnopqrstuvwxyz";
    // There are 31 letters, so 31 channels still get distinct names; five channels become R, G, B,
    // A, Z.
    if (channels > int(letters.size())) ZolExc::throwWith<IOException>("Too many channels in SGI file: ", path);
    std::vector<std::string> names;
    for (int c = 0; c < channels; ++c) names.emplace_back(1, letters[size_t(c)]);
    return names;
}

} // namespace SGI
} // namespace ZolFB
