#ifndef ZOL_SGI_SGIHEADER_H
#define ZOL_SGI_SGIHEADER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ZolFB {
namespace SGI {

// The fields of the 512-byte header that the reader uses, in the machine's
// byte order.
struct Header
{
    static constexpr size_t bytes = 512;
    static constexpr uint16_t magicNumber = 474;

    uint16_t magic = 0;
    uint8_t storage = 0;         // 0 verbatim, 1 run-length
    uint8_t bytesPerChannel = 0; // 1 or 2
    uint16_t dimension = 0;
    uint16_t xsize = 0;
    uint16_t ysize = 0;
    uint16_t zsize = 0;
    uint32_t colorMap = 0;
    // The file is big-endian (the format's own order): 16-bit samples and the
    // run-length tables must be swapped too.
    bool swap = false;
};

// Reads and checks the header of the open file `file` (named `path` in
// messages). Throws ZolFB::IOException "Bad magic number in SGI file " and
// the path in quotes for a file of neither byte order, and "SGI header has
// non-standard values: " and the path for fields the reader does not take,
// sizes without pixels or beyond the shared image limits among them.
Header readHeader(std::FILE* file, const std::string& path);

// One name per channel: "Y", "Y A", "R G B", "R G B A", then single letters.
// Throws ZolFB::IOException "Too many channels in SGI file: " and the path
// for 32 channels and more.
std::vector<std::string> channelNames(int channels, const std::string& path);

} // namespace SGI
} // namespace ZolFB

#endif
