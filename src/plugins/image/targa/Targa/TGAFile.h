#ifndef TARGA_TGAFILE_H
#define TARGA_TGAFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZolFB {
namespace Targa {

// The first 18 bytes of a TGA file, fields in file order (little-endian in the file).
struct TGAFileHeader
{
    uint8_t idLength;        // bytes of the image-ID field after the header
    uint8_t colorMapType;    // 0 none, 1 present
    uint8_t imageType;       // ImageType
    uint16_t colorMapFirst;  // first colour-map entry index
    uint16_t colorMapLength; // entries
    uint8_t colorMapEntrySize; // bits per entry
    uint16_t xOrigin;
    uint16_t yOrigin;
    uint16_t width;
    uint16_t height;
    uint8_t pixelDepth;      // bits per pixel
    uint8_t descriptor;      // bits 0-3 alpha-bit count, bit 4 right-to-left, bit 5 top-to-bottom

    static constexpr size_t fileSize = 18;
};

// The last 26 bytes of a TGA 2.0 file.
struct TGAFileFooter
{
    uint32_t extensionOffset; // from the start of the file; 0: none
    uint32_t developerOffset; // not used
    char signature[18];       // "TRUEVISION-XFILE." and a NUL

    static constexpr size_t fileSize = 26;
};

enum ImageType
{
    NoImageData = 0,
    UncompressedColorMap = 1,
    UncompressedTrueColor = 2,
    UncompressedBlackAndWhite = 3,
    RLEColorMap = 9,
    RLETrueColor = 10,
    RLEBlackAndWhite = 11
};

// The TGA 2.0 extension area: its size field must hold this.
constexpr size_t extensionAreaSize = 495;

// The footer needs a header before it: smaller files have none.
constexpr size_t smallestFileWithFooter = TGAFileHeader::fileSize + TGAFileFooter::fileSize;

// The header from the first 18 of `bytes`.
TGAFileHeader readHeader(const unsigned char* bytes);
// The footer from 26 `bytes`.
TGAFileFooter readFooter(const unsigned char* bytes);
// The footer of a file of `size` bytes at `bytes`, when it has one.
bool findFooter(const unsigned char* bytes, size_t size, TGAFileFooter& footer);
bool footerPresent(const TGAFileFooter& footer);

// The header's fields hold values a TGA file can have, and a size within the
// limits the readers accept.
bool sanityCheck(const TGAFileHeader& header);
// The image types the readers decode: true-colour, raw or run-length.
bool decodableType(const TGAFileHeader& header);
// Both checks, each failure raised as the readers report it.
void checkHeader(const TGAFileHeader& header, const std::string& path);

// The name of an image type; "Unknown" for values outside ImageType.
const char* typeToString(int type);

// Bytes between the header and the pixel data: the image ID and the colour map.
size_t pixelDataOffset(const TGAFileHeader& header);

} // namespace Targa
} // namespace ZolFB

#endif
