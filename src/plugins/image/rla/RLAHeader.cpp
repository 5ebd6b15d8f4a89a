/*
 * Loads the fixed-size header straight into its struct, puts the numbers in machine order, checks
 * them, and derives the sample type and channel names. readHeader has to run first, since the
 * other functions trust its byte order and non-negative counts. The extras word from maxExtras
 * then feeds channelNames, whose order is the order of the channels in the buffer.
 */
#include "RLAHeader.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>

#include <cstddef>
#include <cstring>

namespace ZolFB {

// readHeader fills the struct with one raw read, so any padding or reordered field would shift the
// values after it.
static_assert(offsetof(RLAHeader, jobNumber) == 140 && offsetof(RLAHeader, field) == 612 &&
                  offsetof(RLAHeader, channelBits) == 658 && offsetof(RLAHeader, nextOffset) == 736 &&
                  sizeof(RLAHeader) == RLAHeader::bytes,
              "the header is laid out as in the file");

namespace {

template <typename T> void swapField(T& v)
{
    if constexpr (sizeof(T) == 2) v = T(__builtin_bswap16(uint16_t(v)));
    else v = T(__builtin_bswap32(uint32_t(v)));
}

} // namespace

void RLAHeader::conformByteOrder()
{
    // The list holds pointers to 16-bit fields, so the two 32-bit ones are swapped separately. A
    // second call would undo the first.
    for (int16_t* f : {&windowLeft, &windowRight, &windowBottom, &windowTop, &activeLeft, &activeRight, &activeBottom,
                       &activeTop, &frame, &storageType, &numChannels, &numMatte, &numAux, &revision, &field,
                       &channelBits, &matteType, &matteBits, &auxType, &auxBits})
        swapField(*f);
    swapField(jobNumber);
    swapField(nextOffset);
}

namespace RLA {

namespace {

bool validHeader(const RLAHeader& h)
{
    // The order tests come before the casts to uint32_t, so a reversed window cannot pass as a
    // huge size.
    return h.windowRight >= h.windowLeft && h.windowTop >= h.windowBottom && h.activeRight >= h.activeLeft &&
           h.activeTop >= h.activeBottom && h.activeLeft >= h.windowLeft && h.activeRight <= h.windowRight &&
           h.activeBottom >= h.windowBottom && h.activeTop <= h.windowTop && h.numChannels >= 0 && h.numMatte >= 0 &&
           h.numAux >= 0 && FilmScan::plausibleImageSize(uint32_t(h.width()), uint32_t(h.height()));
}

// The extra channels in the order of their flags, 0x2 to 0x4000.
const char* const extraChannels[] = {"Z",       "MTL_ID", "NODE_ID", "UV",     "NORMAL", "REALPIX", "COVERAGE",
                                     "BG",      "NODE_RENDER_ID", "COLOR", "TRANSP", "VELOC", "WEIGHT", "MASK"};

uint32_t letterFlag(char letter)
{
    static const char letters[] = "ZEOUNRCBIGTVWMLPDA";
    const char* found = std::strchr(letters, letter);
    // The test for a NUL is needed because strchr also finds the string's terminator. Z gives 0x2
    // and L, at index 14, gives 0x8000, which is LayerData.
    return letter && found ? uint32_t(2) << (found - letters) : 0;
}

// "Y"; "R", "G", "B"; or `prefix` and the index for other counts.
void appendNames(std::vector<std::string>& names, int count, const char* prefix,
                 std::initializer_list<const char*> usual)
{
    // Two colour channels become Channel_0 and Channel_1, and a count of zero adds nothing.
    if (count == int(usual.size()))
        names.insert(names.end(), usual.begin(), usual.end());
    else
        for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
}

} // namespace

RLAHeader readHeader(std::FILE* file, const std::string& path, const char* quote)
{
    RLAHeader header;
    if (std::fread(&header, RLAHeader::bytes, 1, file) != 1)
        ZolExc::throwWith<IOException>("RLA: failed to read header of ", quote, path);
    header.conformByteOrder();
    if (!validHeader(header)) ZolExc::throwWith<IOException>("RLA: invalid header: ", path);
    return header;
}

FrameBuffer::DataType dataType(const RLAHeader& header, const std::string& path)
{
    if (header.channelBits >= 1 && header.channelBits <= 8) return FrameBuffer::UCHAR;
    if (header.channelBits >= 9 && header.channelBits <= 16) return FrameBuffer::USHORT;
    if (header.channelBits == 32) return FrameBuffer::FLOAT;
    ZolExc::throwWith<IOException>("RLA: unsupported bit depth: ", path);
}

uint32_t maxExtras(const RLAHeader& header)
{
    const std::string program(header.program, sizeof header.program);
    uint32_t extras = 0;
    size_t at = program.find("BrisquenHQ");
    if (at != std::string::npos)
    {
        // This tag sets three flags by itself, before any letter is looked at.
        extras = NodeNameTable | 0x4000 | NonPremultipliedAlpha;
        at += 10;
    }
    else if ((at = program.find("brisquen hq")) != std::string::npos)
        at += 11;
    else
        return 0;
    // The scan starts behind the tag so that the tag's own letters set no flags. " ZN" gives 0x2 |
    // 0x20 = 0x22, which channelNames turns into Z and NORMAL.
    for (; at < program.size(); ++at) extras |= letterFlag(program[at]);
    return extras;
}

std::vector<std::string> channelNames(const RLAHeader& header, uint32_t extras)
{
    std::vector<std::string> names;
    if (header.numChannels == 1) names.push_back("Y");
    else appendNames(names, header.numChannels, "Channel_", {"R", "G", "B"});
    appendNames(names, header.numMatte, "Alpha_", {"A"});
    appendNames(names, header.numAux, "Aux_", {"Z"});
    // The table ends at 0x4000, so the flags from LayerData upwards add no channel.
    for (size_t i = 0; i < std::size(extraChannels); ++i)
        if (extras & (uint32_t(2) << i)) names.push_back(extraChannels[i]);
    return names;
}

} // namespace RLA
} // namespace ZolFB
