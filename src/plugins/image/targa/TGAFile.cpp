/*
 * Decodes the Targa header and footer from raw bytes, decides whether an image is acceptable, and
 * locates its pixels. Parsing and judging are separate: readHeader and readFooter accept any
 * bytes, and checkHeader or findFooter then tells whether the result can be used. Fields are
 * assembled byte by byte, so the outcome does not depend on the machine's byte order or on struct
 * padding.
 */
#include "Targa/TGAFile.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <cstring>

namespace ZolFB {
namespace Targa {

namespace {

uint16_t little16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before shifting, because a top byte of 128 or more shifted by 24 would
// overflow a signed int.
uint32_t little32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

const char signatureText[] = "TRUEVISION-XFILE.";

} // namespace

TGAFileHeader readHeader(const unsigned char* bytes)
{
    // Needs 18 readable bytes. The color map fields start at odd offsets, 3 and 5, which is why
    // they are not read through wider pointers.
    TGAFileHeader h;
    h.idLength = bytes[0];
    h.colorMapType = bytes[1];
    h.imageType = bytes[2];
    h.colorMapFirst = little16(bytes + 3);
    h.colorMapLength = little16(bytes + 5);
    h.colorMapEntrySize = bytes[7];
    h.xOrigin = little16(bytes + 8);
    h.yOrigin = little16(bytes + 10);
    h.width = little16(bytes + 12);
    h.height = little16(bytes + 14);
    h.pixelDepth = bytes[16];
    h.descriptor = bytes[17];
    return h;
}

TGAFileFooter readFooter(const unsigned char* bytes)
{
    TGAFileFooter f;
    f.extensionOffset = little32(bytes);
    f.developerOffset = little32(bytes + 4);
    std::memcpy(f.signature, bytes + 8, sizeof f.signature);
    return f;
}

bool findFooter(const unsigned char* bytes, size_t size, TGAFileFooter& footer)
{
    // A file below the minimum leaves the footer argument untouched. Otherwise the last bytes are
    // parsed into it even if the signature then fails to match, so its offsets count only when the
    // result is true.
    if (size < smallestFileWithFooter) return false;
    footer = readFooter(bytes + size - TGAFileFooter::fileSize);
    return footerPresent(footer);
}

bool footerPresent(const TGAFileFooter& footer)
{
    // The 17 characters and the NUL after them.
    return std::memcmp(footer.signature, signatureText, sizeof footer.signature) == 0;
}

bool sanityCheck(const TGAFileHeader& header)
{
    switch (header.imageType)
    {
    case NoImageData:
    case UncompressedColorMap:
    case UncompressedTrueColor:
    case UncompressedBlackAndWhite:
    case RLEColorMap:
    case RLETrueColor:
    case RLEBlackAndWhite: break;
    default: return false;
    }
    if (header.colorMapType > 1) return false;
    // Without a color map its three fields must be zero; pixelDataOffset relies on this, since it
    // adds the map's size without looking at the type. The pixel depth is not judged here.
    if (header.colorMapType == 0 &&
        (header.colorMapFirst != 0 || header.colorMapLength != 0 || header.colorMapEntrySize != 0))
        return false;
    return FilmScan::plausibleImageSize(header.width, header.height);
}

bool decodableType(const TGAFileHeader& header)
{
    return header.imageType == UncompressedTrueColor || header.imageType == RLETrueColor;
}

void checkHeader(const TGAFileHeader& header, const std::string& path)
{
    // Sanity comes first, so a malformed header gets the general message, and the second one is
    // kept for known types that are not decoded, such as color-mapped images.
    if (!sanityCheck(header)) ZolExc::throwWith<IOException>("TARGA: cannot open ", path);
    if (!decodableType(header)) ZolExc::throwWith<IOException>("TARGA: unsupport TARGA image type ", path);
}

const char* typeToString(int type)
{
    switch (type)
    {
    case NoImageData: return "No Image Data";
    case UncompressedColorMap: return "Uncompressed Color-map";
    case UncompressedTrueColor: return "Uncompressed True-color";
    case UncompressedBlackAndWhite: return "Uncompressed Black-and-White";
    case RLEColorMap: return "RLE Color-map";
    case RLETrueColor: return "RLE True-color";
    case RLEBlackAndWhite: return "RLE Black-and-White";
    default: return "Unknown";
    }
}

size_t pixelDataOffset(const TGAFileHeader& header)
{
    // Entry sizes round up to whole bytes, so 15 bits take 2. An 18-byte header, a 10-byte ID and
    // 256 entries of 24 bits put the pixels at 18 + 10 + 768 = 796.
    const size_t entryBytes = (size_t(header.colorMapEntrySize) + 7) / 8;
    return TGAFileHeader::fileSize + header.idLength + size_t(header.colorMapLength) * entryBytes;
}

} // namespace Targa
} // namespace ZolFB
