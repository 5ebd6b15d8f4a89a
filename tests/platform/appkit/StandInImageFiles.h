#ifndef APPKIT_TEST_STANDINIMAGEFILES_H
#define APPKIT_TEST_STANDINIMAGEFILES_H

#include <cstdint>
#include <string>
#include <vector>

// Image files for the stand-in's decoders and the plug-in over them, made by
// independent tools: PNG and JPEG by ImageMagick (EXIF added by exiftool),
// TIFF byte by byte by write_tiff.py, planar TIFF by tiffcp.
namespace AppKitTest {

using Bytes = std::vector<uint8_t>;

// `count` bytes of a fixed pattern that changes from byte to byte.
Bytes pattern(size_t count, unsigned seed = 0);

// `samples` (rows top first; 16-bit samples little-endian) in ImageMagick's
// raw `map` ("rgba", "rgb", "gray") of `depth` bits, written as `format`
// ("PNG32", "PNG64", "PNG24", "JPEG", ...) into `path`. Throws on failure.
void writeWithImageMagick(const std::string& path, const std::string& format, int width, int height,
                          const std::string& map, int depth, const Bytes& samples);

struct TiffLayout
{
    int width;
    int height;
    int samples;
    int bits;
    bool floatingPoint;
    int photometric; // 0 min-is-white, 1 min-is-black, 2 RGB
};
// `samples` (rows top first, packed to whole bytes) as an uncompressed TIFF. Throws on failure.
void writeTiff(const std::string& path, const TiffLayout& layout, const Bytes& samples);

// `from` rewritten with one plane per sample. Throws on failure.
void writePlanarCopy(const std::string& from, const std::string& to);

// Runs exiftool with `arguments` over the file. Throws on failure.
void setExif(const std::string& path, const std::string& arguments);

// Every byte of the file.
Bytes fileBytes(const std::string& path);

} // namespace AppKitTest

#endif
