#include "StringHash.h"

#include <cstring>

namespace ZolApp {

namespace {

const uint64_t q = 0x9E3779B97F4A7C15ull;
const uint64_t k = 0xDF442D22CE4859B9ull; // q * k == 1 (mod 2^64)

// The low and high halves of the 128-bit product, xored.
uint64_t mulx(uint64_t x, uint64_t y)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(x) * y;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

uint64_t read64le(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t read32le(const unsigned char* p)
{
    return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
}

} // namespace

uint64_t stringHash(std::string_view text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();

    uint64_t w = mulx(0 + q, k);
    uint64_t h = w ^ n;

    for (; n >= 8; p += 8, n -= 8)
    {
        w += q;
        h ^= mulx(read64le(p) + w, k);
    }

    // The last 0 to 7 bytes as one word: 4 to 7 as two overlapping 32-bit
    // reads, 1 to 3 as first, middle and last byte.
    uint64_t last = 0;
    if (n >= 4)
        last = read32le(p + (n - 4)) << (n - 4) * 8 | read32le(p);
    else if (n >= 1)
    {
        const size_t x1 = (n - 1) & 2;
        const size_t x2 = n >> 1;
        last = uint64_t(p[x1]) << x1 * 8 | uint64_t(p[x2]) << x2 * 8 | uint64_t(p[0]);
    }
    w += q;
    h ^= mulx(last + w, k);

    return mulx(h + w, k);
}

} // namespace ZolApp
