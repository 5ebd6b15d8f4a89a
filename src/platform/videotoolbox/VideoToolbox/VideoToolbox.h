#ifndef VIDEOTOOLBOX_VIDEOTOOLBOX_H
#define VIDEOTOOLBOX_VIDEOTOOLBOX_H

#include <cstdint>

// The decoder query of the platform's video toolbox, as the movie reader uses it.

using FourCharCode = uint32_t;
using CMVideoCodecType = FourCharCode;
using Boolean = unsigned char;

constexpr FourCharCode makeFourCharCode(const char (&code)[5])
{
    return (FourCharCode(uint8_t(code[0])) << 24) | (FourCharCode(uint8_t(code[1])) << 16) |
           (FourCharCode(uint8_t(code[2])) << 8) | FourCharCode(uint8_t(code[3]));
}

constexpr CMVideoCodecType kCMVideoCodecType_AppleProRes4444 = makeFourCharCode("ap4h");
constexpr CMVideoCodecType kCMVideoCodecType_AppleProRes422 = makeFourCharCode("apcn");

// Whether the machine decodes `codecType` in hardware. This machine has no such
// decoder: always false.
Boolean VTIsHardwareDecodeSupported(CMVideoCodecType codecType);

#endif
