#ifndef BMDOUTPUT_FOURCC_H
#define BMDOUTPUT_FOURCC_H

#include <cstdint>

namespace BmdOutput {

// A DeckLink four-character code, first character in the high byte.
constexpr uint32_t fourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

} // namespace BmdOutput

#endif
