#ifndef ZOL_TEST_JPEGFILES_H
#define ZOL_TEST_JPEGFILES_H

// JPEG fixtures made with ImageMagick and read back with djpeg.

#include <cstdint>
#include <string>
#include <vector>

// A picture with detail in every block, as ImageMagick's arguments.
extern const char* const testPicture;

// Runs ImageMagick's convert with `arguments` (its image and settings) into
// `path`; throws std::runtime_error when it fails.
void convertTo(const std::string& path, const std::string& arguments);

// What djpeg decodes from the file: samples top row first (PPM or PGM data);
// `channels` is set to 3 or 1.
std::vector<uint8_t> djpegPixels(const std::string& path, int& channels);

#endif
