/*
 * Converts a DPX header between the two byte orders, in place. The header's swap reverses its own
 * multi-byte numbers and passes the image part down to the image and element swaps, so one call
 * reaches the nested parts too. Swapping twice restores the first state.
 */
#include "DPX/DPXHeader.h"

namespace ZolFB {
namespace DPX {

namespace {

void reverse(uint16_t& v) { v = __builtin_bswap16(v); }
void reverse(uint32_t& v) { v = __builtin_bswap32(v); }
// The bits are swapped as an integer, because a float in the wrong byte order can be a NaN whose
// bits a float operation may change.
void reverse(float& v)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &v, 4);
    bits = __builtin_bswap32(bits);
    __builtin_memcpy(&v, &bits, 4);
}

template <typename... T>
void reverseAll(T&... fields)
{
    (reverse(fields), ...);
}

} // namespace

void DPXImageElement::swap()
{
    reverseAll(dataSign, refLowData, refLowQuantity, refHighData, refHighQuantity, packing, encoding, dataOffset,
               endOfLinePadding, endOfImagePadding);
}

void DPXImageInformation::swap()
{
    reverseAll(orientation, elementCount, pixelsPerLine, linesPerElement);
    for (DPXImageElement& e : element) e.swap();
}

void DPXHeader::swap()
{
    reverseAll(magic, imageOffset, fileSize, dittoKey, genericSize, industrySize, userSize, encryptionKey);
    image.swap();
    reverseAll(xOffset, yOffset, xCenter, yCenter, xOriginalSize, yOriginalSize, borderXL, borderXR, borderYT,
               borderYB, pixelAspectH, pixelAspectV);
    reverseAll(framePosition, sequenceLength, heldCount, filmFrameRate, shutterAngle);
    reverseAll(timeCode, userBits, horizontalSampleRate, verticalSampleRate, tvFrameRate, timeOffset, gamma,
               blackLevel, blackGain, breakPoint, whiteLevel, integrationTimes);
}

} // namespace DPX
} // namespace ZolFB
