#ifndef FILMSCAN_READ12BIT_H
#define FILMSCAN_READ12BIT_H

#include <ZolFB/FrameBuffer.h>
#include <cstddef>
#include <string>

// 12-bit film-scan pixel data into three planes "R", "G", "B" (orientation 1).
// Filled data holds each sample in the top 12 bits of a 16-bit word (six bytes
// per pixel, `bytes` a budget as for Read16Bit, 0: no limit); packed data is a
// continuous stream of 12-bit samples.
namespace ZolFB {
namespace Read12Bit {

// Filled data, 8-bit planes: the most significant byte of each word.
void readRGB8_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                     int height, size_t bytes, bool swap);
// Filled data, 16-bit planes: each word as it is (sample times 16).
void readRGB16_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                      int height, size_t bytes, bool swap);
// Packed data, 16-bit planes holding sample times 16. `bytes` is the exact
// amount of data to read (never "no limit"); with `swap` every whole 32-bit
// word is byte-reversed first. Stops at the end of the data or after
// width * height pixels.
void readNoPaddingRGB16(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                        int height, size_t bytes, bool swap);
void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type);

} // namespace Read12Bit
} // namespace ZolFB

#endif
