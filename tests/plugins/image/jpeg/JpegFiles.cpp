/*
 * Runs ImageMagick and djpeg as outside programs, so that the plug-in's results can be held
 * against independent tools.
 */
#include "JpegFiles.h"

#include <ZolTest/TempDir.h>

#include <sstream>
#include <stdexcept>

const char* const testPicture = "-seed 7 -size 48x32 plasma:red-blue";

void convertTo(const std::string& path, const std::string& arguments)
{
    if (ZolTest::run("convert " + arguments + " " + path) != 0) throw std::runtime_error("convert failed: " + arguments);
}

std::vector<uint8_t> djpegPixels(const std::string& path, int& channels)
{
    std::string out;
    channels = 0;
    // A failed run leaves `channels` at 0 beside the empty result.
    if (ZolTest::run("djpeg " + path, &out) != 0) return {};
    std::istringstream in(out);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // A single whitespace byte ends the PNM header. Skipping more could swallow samples that
    // happen to equal a blank.
    in.get();
    channels = magic == "P6" ? 3 : 1;
    const size_t bytes = size_t(width) * size_t(height) * size_t(channels);
    const size_t start = size_t(in.tellg());
    if (start + bytes > out.size()) return {};
    return std::vector<uint8_t>(out.begin() + long(start), out.begin() + long(start + bytes));
}
