#ifndef ZOL_TEST_SGIFILES_H
#define ZOL_TEST_SGIFILES_H

#include <ZolTest/LoadedImagePlugin.h>

#include <cstdint>
#include <string>
#include <vector>

// fmt_sgi loaded as the host loads it.
struct SGIPlugin : ZolTest::LoadedImagePlugin
{
    SGIPlugin() : LoadedImagePlugin("fmt_sgi") {}
};

// A big-endian SGI header with the given fields (the rest zero).
std::string sgiHeader(int storage, int bytesPerChannel, int dimension, int x, int y, int z, uint32_t colorMap = 0);

// A verbatim file: the header and `values` (8- or 16-bit, big-endian), planes
// one after the other, rows bottom first.
std::string verbatimSGI(int bytesPerChannel, int x, int y, int z, const std::vector<int>& values);

// A run-length file of 8-bit rows: the header, the tables and each row's
// bytes as given (plane after plane, rows bottom first).
std::string rleSGI(int x, int y, int z, const std::vector<std::string>& rows);

// An image file's samples as `convert` gives them in a binary PPM or PGM:
// rows top first, channels interleaved, 8 or 16 bits (16 big-endian).
struct NetpbmImage
{
    int width = 0, height = 0, channels = 0, maxValue = 0;
    std::vector<int> samples;
    int at(int x, int rowFromTop, int channel) const { return samples[size_t((rowFromTop * width + x) * channels + channel)]; }
};
NetpbmImage readNetpbm(const std::string& path);

#endif
