/*
 * Checks and sizes the sample buffer of a bitmap and picks the decoder for image bytes. Shape
 * fields have to be set before allocate, which derives the row length and zeroes the samples; row
 * addresses depend on both.
 */
#include "DecodedBitmap.h"

#include "AppKit/NSImageRep.h"

#include <cstring>

bool DecodedBitmap::allocate()
{
    constexpr int largestSide = 1 << 20;
    const bool knownDepth = floatingPoint ? bitsPerSample == 32
                                          : (bitsPerSample == 1 || bitsPerSample == 2 || bitsPerSample == 4 ||
                                             bitsPerSample == 8 || bitsPerSample == 16);
    if (!knownDepth || width <= 0 || height <= 0 || width > largestSide || height > largestSide ||
        samplesPerPixel <= 0 || samplesPerPixel > 5)
        return false;
    const size_t rowBits = size_t(width) * size_t(planar ? 1 : samplesPerPixel) * size_t(bitsPerSample);
    // Rounds up to whole bytes, then to the alignment: 10 contiguous RGB pixels of 8 bits take 30
    // bytes, padded to 32.
    bytesPerRow = ((rowBits + 7) / 8 + rowAlignment - 1) / rowAlignment * rowAlignment;
    // The limit covers all planes together; dividing it avoids multiplying by the plane count
    // before the check.
    if (bytesPerRow * size_t(height) > largestBytes / size_t(planes())) return false;
    samples.assign(planeBytes() * size_t(planes()), 0);
    return true;
}

NSString* DecodedBitmap::colorSpaceName() const
{
    switch (colors)
    {
    case Colors::White: return NSCalibratedWhiteColorSpace;
    case Colors::CMYK: return NSDeviceCMYKColorSpace;
    case Colors::RGB: break;
    }
    return NSCalibratedRGBColorSpace;
}

std::optional<DecodedBitmap> decodeImageData(const uint8_t* bytes, size_t size)
{
    const auto startsWith = [&](const char* signature, size_t length) {
        return size >= length && std::memcmp(bytes, signature, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8)) return decodePng(bytes, size);
    if (startsWith("\xff\xd8\xff", 3)) return decodeJpeg(bytes, size);
    // The signatures contain zero bytes, hence the explicit lengths. The last two are BigTIFF.
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4) || startsWith("II+\0", 4) || startsWith("MM\0+", 4))
        return decodeTiff(bytes, size);
    return std::nullopt;
}
