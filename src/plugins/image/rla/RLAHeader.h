#ifndef ZOL_RLA_RLAHEADER_H
#define ZOL_RLA_RLAHEADER_H

#include <ZolFB/FrameBuffer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ZolFB {

// The 740-byte header of an RLA or RPF file, numbers in the machine's order
// after conformByteOrder (the file keeps them big-endian). Text fields are
// NUL-terminated within their width.
struct RLAHeader
{
    static constexpr size_t bytes = 740;

    int16_t windowLeft, windowRight, windowBottom, windowTop;
    int16_t activeLeft, activeRight, activeBottom, activeTop;
    int16_t frame;
    int16_t storageType;
    int16_t numChannels, numMatte, numAux;
    int16_t revision;
    char gamma[16];
    char redChroma[24], greenChroma[24], blueChroma[24], whitePoint[24];
    int32_t jobNumber;
    char name[128];
    char description[128];
    char program[64];
    char machine[32];
    char user[32];
    char date[20];
    char aspect[24];
    char aspectRatio[8];
    char channelDescription[32];
    int16_t field;
    char time[12];
    char filter[32];
    int16_t channelBits, matteType, matteBits, auxType, auxBits;
    char auxDescription[32];
    char reserved[36];
    int32_t nextOffset;

    void conformByteOrder();

    int width() const { return int(windowRight) - windowLeft + 1; }
    int height() const { return int(windowTop) - windowBottom + 1; }
    int activeWidth() const { return int(activeRight) - activeLeft + 1; }
    int activeHeight() const { return int(activeTop) - activeBottom + 1; }
    int channelsInHeader() const { return int(numChannels) + numMatte + numAux; }
    // Text of a field: up to its first NUL, at most its width.
    template <size_t N> static std::string text(const char (&field)[N]) { return std::string(field, strnlen(field, N)); }
};

namespace RLA {

// Reads the header of the open file (messages name `path`): "RLA: failed to
// read header of " followed by `quote` and the path. Then refuses, with "RLA:
// invalid header: " and the path, windows of no size, an active window
// outside the window, sizes beyond the shared image limits and negative
// channel counts.
RLAHeader readHeader(std::FILE* file, const std::string& path, const char* quote);

// The data type of the colour bit depth; "RLA: unsupported bit depth: " and
// the path for depths other than 1 to 16 and 32.
FrameBuffer::DataType dataType(const RLAHeader& header, const std::string& path);

// The extras word of an RPF file: flags of the letters that follow the
// renderer's tag in the program field (0 without a tag).
uint32_t maxExtras(const RLAHeader& header);

enum ExtrasFlag : uint32_t
{
    LayerData = 0x8000,
    RenderInfo = 0x10000,
    NodeNameTable = 0x20000,
    NonPremultipliedAlpha = 0x40000
};

// The names of the colour, matte and auxiliary channels, then those the
// extras word adds.
std::vector<std::string> channelNames(const RLAHeader& header, uint32_t extras);

} // namespace RLA
} // namespace ZolFB

#endif
