#include "TiffCompression.h"

namespace ZolFB {
namespace Tiff {

namespace {

struct Compression
{
    const char* name;
    const char* description;
    uint16_t code;
};

// The host's names and descriptions, kept as they are; the codes are libtiff's.
const Compression table[] = {
    {"NONE", "No compression", 1},
    {"DEFLATE", "Deflate compression", 32946},
    {"LZW", "Lempel-Ziv  & Welch", 5},
    {"PACKBITS", "Macintosh RLE", 32773},
    {"ADOBE_DEFLATE", "Deflate compression as recognized by Adobe", 8},
    {"CCITTRLE", "CCITT modified Huffman RLE", 2},
    {"CCITTFAX3", "CCITT Group 3 fax encoding", 3},
    {"CCITT_T4", "CCITT T.4 (TIFF 6 name)", 3},
    {"CCITTFAX4", "CCITT Group 4 fax encoding", 4},
    {"CCITT_T6", "CCITT T.6 (TIFF 6 name)", 4},
    {"JPEG", "%JPEG DCT compression", 7},
    {"NEXT", "NeXT 2-bit RLE", 32766},
    {"CCITTRLEW", "#1 w/ word alignment", 32771},
    {"THUNDERSCAN", "ThunderScan RLE", 32809},
    {"IT8CTPAD", "IT8 CT w/padding", 32895},
    {"IT8LW", "IT8 Linework RLE", 32896},
    {"IT8BL", "IT8 Binary line art", 32898},
    {"PIXARFILM", "Pixar companded 10bit LZW", 32908},
    {"PIXARLOG", "Pixar companded 11bit ZIP", 32909},
    {"DCS", "Kodak DCS encoding", 32947},
    {"JBIG", "ISO JBIG", 34661},
    {"SGILOG", "SGI Log Luminance RLE", 34676},
    {"SGILOG24", "SGI Log 24-bit packed", 34677},
    {"JP2000", "Leadtools JPEG2000", 34712},
};

} // namespace

FrameBufferIO::StringPairVector compressionCodecs()
{
    FrameBufferIO::StringPairVector codecs;
    for (const Compression& c : table) codecs.emplace_back(c.name, c.description);
    return codecs;
}

bool compressionCode(const std::string& name, uint16_t& code)
{
    for (const Compression& c : table)
        if (name == c.name)
        {
            code = c.code;
            return true;
        }
    return false;
}

std::string compressionName(uint16_t code)
{
    for (const Compression& c : table)
        if (c.code == code) return c.name;
    return "Unknown Tag (" + std::to_string(code) + ")";
}

} // namespace Tiff
} // namespace ZolFB
