/*
 * Repacks frames in memory from one pixel layout to another: 8-bit and 10-bit 4:4:4 YCbCr to
 * 4:2:2, 10-bit RGB words to another channel order, and 16-bit RGB to packed 12-bit. The functions
 * share no state and work row by row on buffers the caller has sized. Functions with stride
 * parameters take them in bytes; the others assume rows without padding. Where chroma is halved,
 * each pair of pixels gets the rounded mean of its two values.
 */
#include <ZolFB/PixelConverters.h>
#include <cstdint>
#include <cstring>

namespace {

uint32_t loadWord(const unsigned char* p)
{
    // memcpy allows any alignment of the pointer and keeps the machine's byte order.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void storeWord(unsigned char* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Y', Cb, Cr of a 10-bit read-back word.
void unpack10(uint32_t word, uint32_t c[3])
{
    c[0] = word & 1023;
    c[1] = (word >> 10) & 1023;
    c[2] = (word >> 20) & 1023;
}

} // namespace

extern "C" {

void FastMemcpy_MP(void* dst, const void* src, size_t bytes)
{
    // Overlapping ranges are allowed. The size test keeps null pointers away from memmove, which
    // does not permit them even for zero bytes.
    if (bytes) std::memmove(dst, src, bytes);
}

void subsample422_8bit_UYVY_MP(int width, int height, const void* src, void* dst)
{
    const unsigned char* in = static_cast<const unsigned char*>(src);
    unsigned char* out = static_cast<unsigned char*>(dst);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = in + size_t(y) * size_t(width) * 3;
        unsigned char* o = out + size_t(y) * size_t(width) * 2;
        for (int x = 0; x < width; x += 2)
        {
            const unsigned char* a = row + size_t(x) * 3;
            // With an odd width the last pixel is paired with itself, so its averaged Cb is its
            // own value.
            const unsigned char* b = x + 1 < width ? a + 3 : a;
            // Adding 1 rounds halves up: 100 and 101 give 101. The output order is Cb, Y, Cr, Y.
            o[0] = (unsigned char)((a[1] + b[1] + 1) / 2);
            o[1] = a[0];
            // An odd last pixel has room for its Cb and Y only.
            if (x + 1 < width)
            {
                o[2] = (unsigned char)((a[2] + b[2] + 1) / 2);
                o[3] = b[0];
            }
            o += 4;
        }
    }
}

void subsample422_10bit_MP(int width, int height, const void* src, void* dst, size_t srcStride, size_t dstStride)
{
    const unsigned char* in = static_cast<const unsigned char*>(src);
    unsigned char* out = static_cast<unsigned char*>(dst);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = in + size_t(y) * srcStride;
        unsigned char* o = out + size_t(y) * dstStride;
        // Each group of six pixels becomes 16 bytes, and a partial group is written in full. A
        // width of 8 makes two groups, so dstStride must have room for 32 bytes.
        for (int x0 = 0; x0 < width; x0 += 6)
        {
            // Six pixels (the last one repeated past the row's end): Y per pixel, Cb and Cr per pair.
            uint32_t yv[6], cb[3], cr[3];
            for (int i = 0; i < 6; i += 2)
            {
                uint32_t a[3], b[3];
                const int xa = x0 + i < width ? x0 + i : width - 1;
                const int xb = x0 + i + 1 < width ? x0 + i + 1 : width - 1;
                unpack10(loadWord(row + size_t(xa) * 4), a);
                unpack10(loadWord(row + size_t(xb) * 4), b);
                yv[i] = a[0];
                yv[i + 1] = b[0];
                cb[i / 2] = (a[1] + b[1] + 1) / 2;
                cr[i / 2] = (a[2] + b[2] + 1) / 2;
            }
            // Twelve 10-bit samples fill four words, three to a word from the low bits up, in the
            // order Cb Y Cr, Y Cb Y, Cr Y Cb, Y Cr Y. The top two bits stay zero.
            const uint32_t words[4] = {cb[0] | yv[0] << 10 | cr[0] << 20, yv[1] | cb[1] << 10 | yv[2] << 20,
                                       cr[1] | yv[3] << 10 | cb[2] << 20, yv[4] | cr[2] << 10 | yv[5] << 20};
            for (int k = 0; k < 4; ++k) storeWord(o + size_t(x0 / 6) * 16 + size_t(k) * 4, words[k]);
        }
    }
}

void convert_ABGR10_to_RGBA10_MP(int width, int height, const void* src, void* dst)
{
    const unsigned char* in = static_cast<const unsigned char*>(src);
    unsigned char* out = static_cast<unsigned char*>(dst);
    // Negative sizes become 0 first; cast directly to size_t they would turn into huge counts.
    const size_t pixels = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint32_t w = loadWord(in + i * 4);
        const uint32_t r = w & 1023, g = (w >> 10) & 1023, b = (w >> 20) & 1023, a = w >> 30;
        // Red moves from the lowest bits to the highest and alpha from the top two to the bottom
        // two: 0xC00003FF becomes 0xFFC00003.
        storeWord(out + i * 4, r << 22 | g << 12 | b << 2 | a);
    }
}

void convert_RGB16_to_RGB12_MP(int width, int height, const void* src, void* dst, size_t srcStride,
                               size_t dstStride)
{
    const unsigned char* in = static_cast<const unsigned char*>(src);
    unsigned char* out = static_cast<unsigned char*>(dst);
    // A pixel takes 36 bits, and the row is rounded up to whole bytes: one pixel needs 5 bytes,
    // two need 9.
    const size_t rowBytes = (size_t(width) * 36 + 7) / 8;
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = in + size_t(y) * srcStride;
        unsigned char* o = out + size_t(y) * dstStride;
        // The loop below only sets bits, so old contents would show through without this clearing.
        std::memset(o, 0, rowBytes);
        size_t bit = 0;
        for (size_t s = 0; s < size_t(width) * 3; ++s, bit += 12)
        {
            uint16_t v;
            std::memcpy(&v, row + s * 2, 2);
            // Drops the low four bits, so 0xFFFF becomes 0xFFF.
            const uint32_t value = uint32_t(v >> 4);
            // 12 bits starting at `bit`, least significant first, over two or three bytes.
            for (int k = 0; k < 12; ++k)
                if (value & (1u << k)) o[(bit + size_t(k)) / 8] |= (unsigned char)(1u << ((bit + size_t(k)) % 8));
        }
    }
}

void packedYUV444_10bits_to_P216_MP(int width, int height, const void* src, void* dstY, void* dstUV,
                                    size_t srcStride, size_t dstStride, bool flip)
{
    const unsigned char* in = static_cast<const unsigned char*>(src);
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* row = in + size_t(y) * srcStride;
        // Flipping reverses the row order of both planes alike, which share one stride.
        const size_t outRow = size_t(flip ? height - 1 - y : y) * dstStride;
        unsigned char* oy = static_cast<unsigned char*>(dstY) + outRow;
        unsigned char* ouv = static_cast<unsigned char*>(dstUV) + outRow;
        for (int x = 0; x < width; x += 2)
        {
            uint32_t a[3], b[3];
            unpack10(loadWord(row + size_t(x) * 4), a);
            unpack10(loadWord(row + size_t(x + 1 < width ? x + 1 : x) * 4), b);
            // The 10-bit values move to the top of 16 bits, so 1023 becomes 65472. Cb and Cr stand
            // next to each other here so that one copy can write both.
            const uint16_t values[4] = {uint16_t(a[0] << 6), uint16_t(b[0] << 6),
                                        uint16_t(((a[1] + b[1] + 1) / 2) << 6),
                                        uint16_t(((a[2] + b[2] + 1) / 2) << 6)};
            std::memcpy(oy + size_t(x) * 2, &values[0], 2);
            // An odd last pixel has room for its Cb only.
            const bool pair = x + 1 < width;
            if (pair) std::memcpy(oy + size_t(x + 1) * 2, &values[1], 2);
            std::memcpy(ouv + size_t(x) * 2, &values[2], pair ? 4 : 2);
        }
    }
}

} // extern "C"
