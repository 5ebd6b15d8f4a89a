#ifndef ZOL_TEST_TIFFFIXTURES_H
#define ZOL_TEST_TIFFFIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

// TIFF files made for the tests (and the fuzz seeds) with libtiff's tools
// from raw sources written here.
namespace TiffTest {

// A raw image: `samples` samples of `bytes` bytes per pixel, little-endian,
// rows top first, as raw2tiff reads it.
struct RawImage
{
    int width = 0;
    int height = 0;
    int samples = 0;
    int bytes = 1;
    std::vector<unsigned char> data;
    std::string path;

    // Sample `c` of pixel (x, y) as an unsigned number.
    uint32_t sample(int x, int y, int c) const;
};

// A raw image whose samples differ from their neighbours; `seed` varies it.
RawImage writeRaw(const std::string& path, int width, int height, int samples, int bytes, int seed = 1);
// A raw image of the given little-endian sample bytes.
RawImage writeRaw(const std::string& path, int width, int height, int samples, int bytes,
                  const std::vector<unsigned char>& data);

// Runs a shell command; throws std::runtime_error naming it when it fails.
void runTool(const std::string& command);

// raw2tiff of `raw` into `out`, with `options` (the sample type "-d byte", the
// photometric interpretation "-p rgb", the compression "-c none", ...).
const std::string& raw2tiff(const RawImage& raw, const std::string& out, const std::string& options);
// tiffcp of `in` into `out` with `options` ("-t -w 64 -l 64", "-p separate", "-c lzw").
const std::string& tiffcp(const std::string& in, const std::string& out, const std::string& options);

// Sets every value of the SHORT or LONG entry `tag` of the first directory of
// a little-endian classic TIFF in place, byte by byte: tiffset refuses values
// libtiff does not know, and lists it cannot size.
void patchEntry(const std::string& path, int tag, uint32_t value);

// `in` rewritten with its directory before the image data (DIRECTORY_FIRST,
// a python script), so that a copy cut short loses pixel data only.
const std::string& directoryFirst(const std::string& in, const std::string& out);

// The layouts of the tests: strips of 16 rows or 64 x 64 tiles, samples
// contiguous or in separate planes.
struct Layout
{
    const char* name;
    bool tiled;
    bool separate;
};
const std::vector<Layout>& layouts();
// The compressions of the tests, as tiffcp names them.
const std::vector<std::string>& compressions();

// `raw` (8 or 16-bit RGB) as a TIFF of `layout` and `compression`: contiguous
// files are made by raw2tiff and tiffcp; separate ones by ImageMagick, as
// tiffcp copies 16-bit separate tiles wrongly.
std::string layoutFile(const RawImage& raw, const Layout& layout, const std::string& compression,
                       const std::string& out);

} // namespace TiffTest

#endif
