#ifndef FILMSCAN_READ8BIT_H
#define FILMSCAN_READ8BIT_H

#include <ZolFB/FrameBuffer.h>
#include <cstddef>
#include <string>

// 8-bit film-scan pixel data (three or four bytes per pixel, rows without
// padding) into frame buffers. `bytes` is the number of bytes available from
// `data` (0: no limit); only rows that lie wholly within it are converted.
// Buffers end in orientation 1 (first row at the top).
namespace ZolFB {
namespace Read8Bit {

// Three interleaved 8-bit channels. With `share` the buffer uses `data` in
// place and frees `block` (the allocation holding `data`) when it goes.
void readRGB8(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
              size_t bytes, bool swap, bool share, unsigned char* block);
// Four interleaved 8-bit channels, sharing as readRGB8.
void readRGBA8(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool swap, bool share, unsigned char* block);
// Three 8-bit planes "R", "G", "B" from 8-bit RGB data.
void readRGB8_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                     int height, size_t bytes, bool swap);
// Reshapes `fb` as three planes "R", "G", "B" of `type`.
void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type);

} // namespace Read8Bit
} // namespace ZolFB

#endif
