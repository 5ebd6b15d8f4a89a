#ifndef ZOL_FUZZ_SILENTSTREAMS_H
#define ZOL_FUZZ_SILENTSTREAMS_H

namespace ZolFuzz {

// Drops what the code under test prints on the standard C++ and C streams:
// millions of inputs make millions of warning lines. Sanitizer and fuzzer
// reports are written past the streams and still show.
void silenceStandardStreams();

} // namespace ZolFuzz

#endif
