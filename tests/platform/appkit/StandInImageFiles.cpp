/*
 * Makes image files by running command-line tools and waiting for them. The two functions that
 * start from samples first store these in a sibling file, the target path plus ".raw", and then
 * name both files in the command; the raw file stays beside the image. The planar copy and the
 * EXIF edit need an image that already exists. Each command passes through one helper that turns a
 * non-zero status into an exception.
 */
#include "StandInImageFiles.h"

#include <ZolTest/TempDir.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace AppKitTest {

namespace {

void writeBytes(const std::string& path, const Bytes& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are on file before a
    // tool opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void runOrThrow(const std::string& command)
{
    std::string output;
    // Merging stderr into stdout lets the exception carry the tool's own message.
    if (ZolTest::run(command + " 2>&1", &output) != 0) throw std::runtime_error(command + ": " + output);
}

} // namespace

Bytes pattern(size_t count, unsigned seed)
{
    Bytes bytes(count);
    // The i / 7 term keeps the pattern from repeating every 256 bytes: with seed 0, byte 0 is 0
    // but byte 256 is 36.
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t((i * 37 + seed * 11 + i / 7) & 0xff);
    return bytes;
}

void writeWithImageMagick(const std::string& path, const std::string& format, int width, int height,
                          const std::string& map, int depth, const Bytes& samples)
{
    const std::string raw = path + ".raw";
    writeBytes(raw, samples);
    runOrThrow("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " -depth " +
               std::to_string(depth) + " -endian LSB " + map + ":'" + raw + "' " + format + ":'" + path + "'");
}

void writeTiff(const std::string& path, const TiffLayout& l, const Bytes& samples)
{
    const std::string raw = path + ".raw";
    writeBytes(raw, samples);
    runOrThrow(std::string("python3 ") + WRITE_TIFF + " '" + path + "' " + std::to_string(l.width) + " " +
               std::to_string(l.height) + " " + std::to_string(l.samples) + " " + std::to_string(l.bits) + " " +
               (l.floatingPoint ? "3" : "1") + " " + std::to_string(l.photometric) + " '" + raw + "'");
}

void writePlanarCopy(const std::string& from, const std::string& to)
{
    runOrThrow("tiffcp -p separate '" + from + "' '" + to + "'");
}

void setExif(const std::string& path, const std::string& arguments)
{
    // The arguments go to the shell unquoted, so one string can hold several options.
    runOrThrow("exiftool -q -overwrite_original " + arguments + " '" + path + "'");
}

Bytes fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace AppKitTest
