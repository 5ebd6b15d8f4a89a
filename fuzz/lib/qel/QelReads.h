#ifndef ZOL_FUZZ_QELREADS_H
#define ZOL_FUZZ_QELREADS_H

#include <cstddef>
#include <cstdint>

namespace ZolFuzz {

// Reads a typed-property file as a client does, with every callback taking
// what it is offered: the first byte of the input chooses the source (memory,
// stream or path, the path also reading gzip) and the reader's mode (header
// only, random access, then every object visited); `extraMode` is added to it.
void readQel(const uint8_t* data, size_t size, unsigned extraMode);

} // namespace ZolFuzz

#endif
