/*
 * Expands raw or run-length coded Targa pixels into four-byte R, G, B, A, working on memory
 * buffers alone. Both decoders return the number of pixels they stored, so a caller can detect
 * truncated data and deal with the rest. The output must have room for four bytes per requested
 * pixel.
 */
#include "TGAPixels.h"

#include <algorithm>
#include <cstring>

namespace ZolFB {
namespace Targa {

namespace {

// One file pixel (B, G, R[, A], or a little-endian 5-5-5 word) as R, G, B, A.
void toRGBA(const unsigned char* in, size_t bytes, unsigned char* out)
{
    switch (bytes)
    {
    case 4:
        out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
        break;
    case 3:
        out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
        break;
    default:
    {
        // Bit 15 (the attribute bit) is not used.
        const unsigned w = unsigned(in[0] | in[1] << 8);
        // Each five-bit part lands in the top bits of its byte with the low three zero, so 0x7FFF
        // gives 248, 248, 248.
        out[0] = (w >> 7) & 0xF8, out[1] = (w >> 2) & 0xF8, out[2] = (w << 3) & 0xFF, out[3] = 255;
    }
    }
}

} // namespace

bool decodableDepth(int depth) { return depth == 16 || depth == 24 || depth == 32; }

size_t decodeRaw(const unsigned char* data, size_t size, int depth, unsigned char* out, size_t pixelCount)
{
    // Also keeps the division below from meeting a zero byte count, as a depth under 8 would give.
    if (!decodableDepth(depth)) return 0;
    const size_t bytes = size_t(depth) / 8;
    // An incomplete last pixel is dropped: 10 bytes at depth 24 give 3 pixels.
    const size_t count = std::min(pixelCount, size / bytes);
    for (size_t i = 0; i < count; ++i) toRGBA(data + i * bytes, bytes, out + i * 4);
    return count;
}

size_t decodeRLE(const unsigned char* data, size_t size, int depth, unsigned char* out, size_t pixelCount)
{
    if (!decodableDepth(depth)) return 0;
    const size_t bytes = size_t(depth) / 8;
    size_t done = 0, at = 0;
    while (done < pixelCount && at < size)
    {
        const unsigned header = data[at++];
        // The low seven bits hold the count less one, so 0x82 repeats a pixel three times.
        // Clamping to the pixels still wanted keeps a long last packet inside the output; packets
        // may cross rows, as rows are unknown here.
        const size_t count = std::min<size_t>((header & 0x7F) + 1, pixelCount - done);
        if (header & 0x80)
        {
            if (size - at < bytes) break;
            unsigned char pixel[4];
            toRGBA(data + at, bytes, pixel);
            at += bytes;
            for (size_t i = 0; i < count; ++i) std::memcpy(out + (done + i) * 4, pixel, 4);
            done += count;
        }
        else
        {
            // A literal packet cut short still yields its whole pixels: five announced at depth 24
            // with 10 bytes left store three, and decoding ends.
            const size_t available = std::min(count, (size - at) / bytes);
            decodeRaw(data + at, available * bytes, depth, out + done * 4, available);
            at += available * bytes;
            done += available;
            if (available < count) break;
        }
    }
    return done;
}

} // namespace Targa
} // namespace ZolFB
