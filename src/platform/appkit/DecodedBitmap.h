#ifndef APPKIT_DECODEDBITMAP_H
#define APPKIT_DECODEDBITMAP_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class NSString;

// The samples of a bitmap representation as the decoders leave them: rows
// top first, each padded to a multiple of `rowAlignment` bytes; planar
// bitmaps hold one plane per sample, one after the other.
struct DecodedBitmap
{
    enum class Colors
    {
        White, // grey, 0 black
        RGB,
        CMYK
    };

    int width = 0;
    int height = 0;
    int samplesPerPixel = 0;
    int bitsPerSample = 0; // 1, 2, 4, 8, 16, or 32 with floatingPoint
    bool floatingPoint = false;
    bool planar = false;
    Colors colors = Colors::RGB;
    size_t bytesPerRow = 0;
    std::vector<uint8_t> samples;
    std::vector<uint8_t> exifBlock; // a JPEG's EXIF block ("Exif\0\0" and its TIFF structure), if any

    static constexpr size_t rowAlignment = 16;
    // Larger bitmaps are refused: no image this stand-in serves comes near.
    static constexpr size_t largestBytes = size_t(1) << 28;

    // Sets bytesPerRow from the shape and makes room for the samples; false
    // for a shape of no samples, of other depths, or too large.
    bool allocate();
    size_t planeBytes() const { return bytesPerRow * size_t(height); }
    uint8_t* row(int plane, int y) { return samples.data() + size_t(plane) * planeBytes() + size_t(y) * bytesPerRow; }
    const uint8_t* row(int plane, int y) const
    {
        return samples.data() + size_t(plane) * planeBytes() + size_t(y) * bytesPerRow;
    }
    int planes() const { return planar ? samplesPerPixel : 1; }
    NSString* colorSpaceName() const;
};

// PNG, JPEG or TIFF, told apart by their first bytes; none for anything else
// or what the library cannot decode.
std::optional<DecodedBitmap> decodeImageData(const uint8_t* bytes, size_t size);
std::optional<DecodedBitmap> decodePng(const uint8_t* bytes, size_t size);
std::optional<DecodedBitmap> decodeJpeg(const uint8_t* bytes, size_t size);
std::optional<DecodedBitmap> decodeTiff(const uint8_t* bytes, size_t size);

// The bitmap as an uncompressed TIFF of the same shape (planar stays planar);
// empty when libtiff fails.
std::vector<uint8_t> encodeTiff(const DecodedBitmap& bitmap);

#endif
