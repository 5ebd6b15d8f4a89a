/*
 * Supplies a ladder of increasing prime sizes and a shift-and-fold string hash.
 */
#include "core/HashTable.h"

#include <algorithm>
#include <iterator>

namespace Qz {

namespace {
const unsigned long primeLadder[] = {
    7ul,         13ul,        23ul,        53ul,         97ul,         193ul,        389ul,       769ul,
    1543ul,      3079ul,      6151ul,      12289ul,      24593ul,      49157ul,      98317ul,     196613ul,
    393241ul,    786433ul,    1572869ul,   3145739ul,    6291469ul,    12582917ul,   25165843ul,  50331653ul,
    100663319ul, 201326611ul, 402653189ul, 805306457ul, 1610612741ul, 3221225473ul, 4294967291ul};
}

unsigned long nextPrime(unsigned long n)
{
    const unsigned long* end = std::end(primeLadder);
    // Strictly greater, so 7 gives 13 and 0 gives 7; from the last entry on the result is 0. The
    // search needs the ladder sorted.
    const unsigned long* p = std::upper_bound(std::begin(primeLadder), end, n);
    return p == end ? 0 : *p;
}

unsigned long StringTraits::hash(const char* text, size_t length)
{
    uint64_t h = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // The signed cast keeps bytes above 127 hashing alike whatever the platform's plain char
        // is. "ab" gives 97 * 16 + 98 = 1650.
        h = (h << 4) + uint64_t(int64_t(static_cast<signed char>(text[i])));
        uint64_t g = h & 0xF0000000u;
        h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

} // namespace Qz
