#ifndef FILMSCAN_PIXELROWS_H
#define FILMSCAN_PIXELROWS_H

#include <ZolFB/FrameBuffer.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Helpers shared by the packed-pixel readers: byte budgets, word loads and the
// layouts that several bit depths have in common.
namespace ZolFB {
namespace FilmScan {
namespace PixelRows {

// Rows of `rowBytes` that lie wholly within `bytes` (0: no limit), at most
// `height`; none when rows are empty (there is nothing to convert).
inline int completeRows(size_t bytes, size_t rowBytes, int height)
{
    if (rowBytes == 0) return 0;
    if (bytes == 0) return height;
    return int(std::min<size_t>(size_t(height), bytes / rowBytes));
}

// Sets every byte of every plane to zero. Frame buffers come with undefined
// pixels: a reader whose data ends early clears the buffer before it reads, so
// what the data does not reach is black.
void clearPlanes(FrameBuffer& fb);

// Clears the buffer when the data (`bytes`, 0: no limit) is shorter than the
// `needed` bytes of a whole image.
inline void clearIfShort(FrameBuffer& fb, size_t bytes, size_t needed)
{
    if (bytes != 0 && bytes < needed) clearPlanes(fb);
}

// True when word `index` (4 bytes each) lies wholly within `bytes` (0: no limit).
inline bool wordWithin(size_t bytes, size_t index) { return bytes == 0 || (index + 1) * 4 <= bytes; }

inline uint32_t loadWord(const unsigned char* p, bool swap)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return swap ? __builtin_bswap32(w) : w;
}

inline uint16_t loadShort(const unsigned char* p, bool swap)
{
    uint16_t s;
    std::memcpy(&s, p, 2);
    return swap ? __builtin_bswap16(s) : s;
}

// Reshapes `fb` into three planes "R", "G", "B" of `type`, first row at the top.
void rgbPlanes(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type);

// Interleaved channels copied row by row (or, with `share`, used in place:
// the buffer takes `data` as its pixels and frees `block`). Samples of 16
// bits are byte-reversed when `swap` is set (in place when sharing).
void copyInterleaved(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
                     int channels, FrameBuffer::DataType type, bool swap, bool share, unsigned char* block);

// Interleaved pixels of PixelBytes each split into planes "R", "G", "B" of
// `type` (samples of type Out), row by row: `split(in, r, g, b)` reads the
// pixel at `in` into its three samples. Data (`bytes`, 0: no limit) that ends
// before the image does leaves black where it does not reach.
template <typename Out, size_t PixelBytes, typename Split>
void splitToPlanes(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
                   FrameBuffer::DataType type, Split split)
{
    rgbPlanes(fb, width, height, type);
    FrameBuffer* g = fb.nextPlane();
    FrameBuffer* b = g->nextPlane();
    const size_t rowBytes = size_t(width) * PixelBytes;
    clearIfShort(fb, bytes, rowBytes * size_t(height));
    const int rows = completeRows(bytes, rowBytes, height);
    for (int y = 0; y < rows; ++y)
    {
        const unsigned char* row = data + size_t(y) * rowBytes;
        Out* outR = fb.scanline<Out>(y);
        Out* outG = g->scanline<Out>(y);
        Out* outB = b->scanline<Out>(y);
        for (int x = 0; x < width; ++x) split(row + size_t(x) * PixelBytes, outR[x], outG[x], outB[x]);
    }
}

// Three 16-bit words per pixel split into planes "R", "G", "B": 16-bit planes
// keep the word, 8-bit planes its most significant byte.
void splitShortsToPlanes(const unsigned char* data, FrameBuffer& fb, int width, int height, size_t bytes,
                         FrameBuffer::DataType type, bool swap);

} // namespace PixelRows
} // namespace FilmScan
} // namespace ZolFB

#endif
