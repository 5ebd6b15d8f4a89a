#ifndef ZOL_FUZZ_QELREADS_H
#define ZOL_FUZZ_QELREADS_H

#include <cstddef>
#include <cstdint>

namespace ZolFuzz {

// Reads a typed-property file as a client does, with every callback taking
// what it is offered: the first byte of the input chooses the source (memory,
// stream, path, the path also reading gzip, or a stream that cannot seek, as
// a pipe) and the reader's mode (header only, random access, then every
// object visited); `extraMode` is added to it. Values of the binary form are
// never asked a buffer larger than the input (or, from a pipe, than a piece
// of 1 MiB), except from a compressed file.
void readQel(const uint8_t* data, size_t size, unsigned extraMode);

} // namespace ZolFuzz

#endif
