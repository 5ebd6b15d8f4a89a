#ifndef AJAOUTPUT_PACKING_H
#define AJAOUTPUT_PACKING_H

#include <cstddef>
#include <cstdint>

namespace AjaOutput {

// Bytes of a 10-bit 4:2:2 row of `width` pixels as the board takes it: 48
// pixels in 128 bytes, the last group padded.
size_t packedRowBytes10(int width);

// Packs read-back Y'CbCr rows (one 32-bit word a pixel: Y' bits 0-9, Cb
// 10-19, Cr 20-29) into 10-bit 4:2:2 rows of packedRowBytes10 bytes, in the
// same buffer from its start. A row's last pixels that do not fill a group of
// six go into a last group padded with the row's last pixel.
void packYCbCr10InPlace(uint8_t* buffer, int width, int height);

// Packs read-back Y'CbCr rows (three bytes a pixel: Y', Cb, Cr) into 8-bit
// 4:2:2 (Cb Y' Cr Y' per pixel pair), 2 bytes a pixel, in the same buffer.
void packYCbCr8InPlace(uint8_t* buffer, int width, int height);

} // namespace AjaOutput

#endif
