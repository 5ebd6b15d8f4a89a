#ifndef ZOL_RLA_RLASCANLINES_H
#define ZOL_RLA_RLASCANLINES_H

#include "RLAHeader.h"

#include <ZolFB/FrameBuffer.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ZolFB {
namespace RLA {

// Decodes one run-length byte plane from [src, srcEnd) until `count` values
// are produced (a run's values beyond them are consumed, not stored), each
// stored `stride` bytes after the last. Returns the position after the last
// byte consumed, or null when the plane runs past `srcEnd`.
const unsigned char* decodePlane(const unsigned char* src, const unsigned char* srcEnd, unsigned char* dst,
                                 size_t count, size_t stride);

// The bytes a channel record of `activeWidth` values takes at most at
// `bits` per value (all literals), and at least (all longest runs).
size_t longestRecord(int bits, int activeWidth);
size_t shortestRecord(int bits, int activeWidth);

// Fills `fb` (cleared, shaped for the window) from the scan lines that
// `offsets` point at: `channels` records each, decoded at the header's bit
// depth. A record that cannot be read or decoded ends its scan line and
// marks the buffer "PartialImage" (one warning line); a failed seek ends
// the reading the same way.
void readScanlines(std::FILE* file, const RLAHeader& header, const std::vector<int32_t>& offsets, int channels,
                   FrameBuffer& fb, const std::string& path);

} // namespace RLA
} // namespace ZolFB

#endif
