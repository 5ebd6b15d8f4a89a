#ifndef TARGA_TGAPIXELS_H
#define TARGA_TGAPIXELS_H

#include <cstddef>

namespace ZolFB {
namespace Targa {

// True for the pixel depths the reader decodes: 16, 24 and 32 bits.
bool decodableDepth(int depth);

// Decodes true-colour pixel data of `depth` bits per pixel from the `size`
// bytes at `data` into `out`, 4 bytes (R, G, B, A) per pixel, until
// `pixelCount` pixels are written or the data ends. Returns the pixels
// written; nothing is read past `size` bytes.
size_t decodeRaw(const unsigned char* data, size_t size, int depth, unsigned char* out, size_t pixelCount);
// The same for run-length packets; a packet is cut where the buffer is full.
size_t decodeRLE(const unsigned char* data, size_t size, int depth, unsigned char* out, size_t pixelCount);

} // namespace Targa
} // namespace ZolFB

#endif
