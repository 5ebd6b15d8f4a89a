/*
 * Builds Radiance header text and loads whole files as strings for the tests to extend, cut and
 * compare.
 */
#include "RGBEFiles.h"

#include <fstream>
#include <iterator>

std::string rgbeHeader(int width, int height)
{
    // Height comes before width here, the reverse of the parameters.
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) +
           "\n";
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
