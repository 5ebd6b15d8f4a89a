// In-place packing of read-back Y'CbCr frames into the board's 4:2:2 layouts.
#include "Packing.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace AjaOutput {

namespace {

uint32_t field(uint32_t word, int index)
{
    return (word >> (10 * index)) & 0x3FF;
}

uint32_t word3(uint32_t first, uint32_t second, uint32_t third)
{
    return first | (second << 10) | (third << 20);
}

// Six pixels into four words: (Cb Y' Cr) (Y' Cb Y') (Cr Y' Cb) (Y' Cr Y').
void packGroup(const uint32_t* w, uint32_t* out)
{
    const uint32_t packed[4] = {
        word3(field(w[0], 1), field(w[0], 0), field(w[0], 2)),
        word3(field(w[1], 0), field(w[1], 1), field(w[2], 0)),
        word3(field(w[1], 2), field(w[3], 0), field(w[2], 1)),
        word3(field(w[4], 0), field(w[3], 2), field(w[5], 0)),
    };
    std::memcpy(out, packed, sizeof packed);
}

void packRows10(const uint8_t* src, uint8_t* dst, int width, int height)
{
    const size_t rowIn = size_t(width) * 4;
    const size_t rowOut = packedRowBytes10(width);
    const int groups = width / 6;
    const int rest = width % 6;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = src + size_t(y) * rowIn;
        uint8_t* out = dst + size_t(y) * rowOut;
        uint32_t w[6];
        for (int g = 0; g < groups; ++g)
        {
            std::memcpy(w, in + size_t(g) * 24, sizeof w);
            packGroup(w, reinterpret_cast<uint32_t*>(out + size_t(g) * 16));
        }
        size_t written = size_t(groups) * 16;
        if (rest > 0)
        {
            for (int k = 0; k < 6; ++k) std::memcpy(&w[k], in + size_t(groups * 6 + std::min(k, rest - 1)) * 4, 4);
            packGroup(w, reinterpret_cast<uint32_t*>(out + written));
            written += 16;
        }
        std::memset(out + written, 0, rowOut - written);
    }
}

} // namespace

size_t packedRowBytes10(int width)
{
    return size_t((width + 47) / 48) * 128;
}

void packYCbCr10InPlace(uint8_t* buffer, int width, int height)
{
    if (width <= 0 || height <= 0) return;
    // A packed row is shorter than a read-back row once a row holds a few
    // groups, so rows can be packed front to back over themselves; narrower
    // pictures go through a copy.
    if (packedRowBytes10(width) > size_t(width) * 4)
    {
        const std::vector<uint8_t> copy(buffer, buffer + size_t(width) * 4 * size_t(height));
        packRows10(copy.data(), buffer, width, height);
        return;
    }
    packRows10(buffer, buffer, width, height);
}

void packYCbCr8InPlace(uint8_t* buffer, int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    if (width % 6 == 0)
    {
        for (size_t k = 0; k + 1 < pixels; k += 2)
        {
            const uint8_t* p = buffer + k * 3;
            const uint8_t packed[4] = {p[1], p[0], p[2], p[3]};
            std::memcpy(buffer + k * 2, packed, 4);
        }
        return;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t k = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* p = buffer + k * 3;
            const uint8_t packed[2] = {x % 2 == 0 ? p[1] : p[2], p[0]};
            std::memcpy(buffer + k * 2, packed, 2);
        }
}

} // namespace AjaOutput
