#ifndef ZOLAPP_STRINGHASH_H
#define ZOLAPP_STRINGHASH_H

#include <cstdint>
#include <string_view>

namespace ZolApp {

// The string hash of Boost's container_hash since 1.82 (seed 0): the text in
// 8-byte little-endian words, mixed by 128-bit multiply-xor. Device hash
// identifiers are stored by the host, so they must match what the host's
// Boost computes; Debian's Boost is older and hashes differently.
uint64_t stringHash(std::string_view text);

} // namespace ZolApp

#endif
