#ifndef FILMSCAN_READ16BIT_H
#define FILMSCAN_READ16BIT_H

#include <ZolFB/FrameBuffer.h>
#include <cstddef>
#include <string>

// 16-bit film-scan pixel data (three or four 16-bit words per pixel in the
// file's byte order; `swap` when it differs from the machine's) into frame
// buffers. `bytes` as for Read8Bit (0: no limit). Orientation 1.
namespace ZolFB {
namespace Read16Bit {

// Three interleaved 16-bit channels; with `share` the buffer uses `data` in
// place (byte order fixed in place) and frees `block`.
void readRGB16(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool swap, bool share, unsigned char* block);
// Four interleaved 16-bit channels; with `fill` clear the buffer is only reshaped.
void readRGBA16(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
                size_t bytes, bool fill, bool swap, bool share, unsigned char* block);
// Three 16-bit planes "R", "G", "B" from 16-bit RGB data.
void readRGB16_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                      int height, size_t bytes, bool swap);
void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type);

} // namespace Read16Bit
} // namespace ZolFB

#endif
