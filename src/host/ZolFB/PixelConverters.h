#ifndef ZOLFB_PIXELCONVERTERS_H
#define ZOLFB_PIXELCONVERTERS_H

#include <cstddef>

namespace ZolFB {

// Video repacking for decoders; 16-bit samples in host byte order; line sizes in bytes.

// Packed A, Y, U, V 16-bit (8 bytes per pixel, rows of width * 8 bytes) into
// four planes of width * 2 bytes per row.
void packedAYUV64_to_planarYUVA16(int width, int height, const void* source, void* targetY, void* targetU,
                                  void* targetV, void* targetA);
// 4:2:2 with a luma plane and an interleaved U, V plane at half width (16-bit
// samples) into three 16-bit planes (U, V at half width, rounded up).
void planarP210_to_planarYUV422P16(int width, int height, const void* sourceY, const void* sourceUV,
                                   int sourceYLineSize, int sourceUVLineSize, void* targetY, void* targetU,
                                   void* targetV, int targetYLineSize, int targetULineSize, int targetVLineSize);
// 4:4:4 with a luma plane and an interleaved U, V plane at full width.
void planarP416_to_planarYUV444P16(int width, int height, const void* sourceY, const void* sourceUV,
                                   int sourceYLineSize, int sourceUVLineSize, void* targetY, void* targetU,
                                   void* targetV, int targetYLineSize, int targetULineSize, int targetVLineSize);

} // namespace ZolFB

// Converters of read-back frames for output devices. Each fills the whole
// destination before it returns. Read-back Y'CbCr pixels carry Y' in the
// first component, Cb in the second, Cr in the third: 8-bit as 3 bytes per
// pixel; 10-bit in one 32-bit word, Y' bits 0-9, Cb 10-19, Cr 20-29 (as read
// with GL_UNSIGNED_INT_2_10_10_10_REV). Chroma of a pixel pair is averaged.
extern "C" {

void FastMemcpy_MP(void* dst, const void* src, size_t bytes);
// Into UYVY: Cb Y0 Cr Y1 per pixel pair (2 bytes per pixel); an odd last
// pixel pairs with itself.
void subsample422_8bit_UYVY_MP(int width, int height, const void* src, void* dst);
// Into v210: 6 pixels in four little-endian 32-bit words, components in bits
// 0-9, 10-19, 20-29: (Cb0 Y0 Cr0) (Y1 Cb2 Y2) (Cr2 Y3 Cb4) (Y4 Cr4 Y5); a last
// partial group is padded with its last pixel.
void subsample422_10bit_MP(int width, int height, const void* src, void* dst, size_t srcStride, size_t dstStride);
// Words with R in bits 0-9, G 10-19, B 20-29, A 30-31 into R bits 22-31,
// G 12-21, B 2-11, A 0-1 (width * height words, no padding).
void convert_ABGR10_to_RGBA10_MP(int width, int height, const void* src, void* dst);
// 16-bit R, G, B into 12-bit R, G, B (the top 12 bits), packed as one
// little-endian bit stream per row (R0 in the lowest bits, then G0, B0, R1, ...),
// 8 pixels in 36 bytes.
void convert_RGB16_to_RGB12_MP(int width, int height, const void* src, void* dst, size_t srcStride,
                               size_t dstStride);
// 10-bit Y'CbCr words into P216: a 16-bit luma plane (value << 6) at dstY and an
// interleaved Cb, Cr plane at half width at dstUV, both with dstStride bytes a
// row; with `flip` the rows are written bottom to top.
void packedYUV444_10bits_to_P216_MP(int width, int height, const void* src, void* dstY, void* dstUV,
                                    size_t srcStride, size_t dstStride, bool flip);

} // extern "C"

#endif
