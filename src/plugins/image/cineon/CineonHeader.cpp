/*
 * Implements the byte order change for every header section. Each swap() lists its 32-bit fields
 * for reverseAll, which picks the integer or float version of reverse(); texts and single bytes
 * are left alone because they have no byte order.
 */
#include "Cineon/CineonHeader.h"

#include <cstring>

namespace ZolFB {
namespace Cineon {

namespace {

void reverse(uint32_t& v) { v = __builtin_bswap32(v); }
void reverse(float& v)
{
    // The bits travel through an integer because a byte-reversed float may be a signalling NaN,
    // which a float copy could alter.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    bits = __builtin_bswap32(bits);
    std::memcpy(&v, &bits, 4);
}

template <typename... T>
void reverseAll(T&... fields)
{
    (reverse(fields), ...);
}

} // namespace

void FileInformation::swap() { reverseAll(magic, imageOffset, genericSize, industrySize, userSize, fileSize); }

void ChannelInformation::swap()
{
    reverseAll(pixelsPerLine, linesPerImage, minimumData, minimumQuantity, maximumData, maximumQuantity);
}

void ImageInformation::swap()
{
    for (ChannelInformation& c : channel) c.swap();
    reverseAll(whitePoint[0], whitePoint[1], redPrimary[0], redPrimary[1], greenPrimary[0], greenPrimary[1],
               bluePrimary[0], bluePrimary[1]);
}

void DataFormatInformation::swap() { reverseAll(lineEndPadding, channelEndPadding); }

void ImageOriginInformation::swap() { reverseAll(xOffset, yOffset, xPitch, yPitch, gamma); }

void FilmInformation::swap() { reverseAll(prefixNumber, count, framePosition, frameRate); }

void Header::swap()
{
    file.swap();
    image.swap();
    format.swap();
    origin.swap();
    film.swap();
}

} // namespace Cineon
} // namespace ZolFB
