#ifndef ARRIRAW_ARRIRAWMETA_H
#define ARRIRAW_ARRIRAWMETA_H

#include <cstddef>
#include <cstdint>

namespace ArriRawMeta {

// The file header as the SDK parsed it: the first HeaderSize bytes of the
// file, fields at fixed byte offsets, little-endian (README.md).
struct ArriFileHeaderV3
{
    static constexpr size_t HeaderSize = 4096;
    uint8_t bytes[HeaderSize] = {};
};

} // namespace ArriRawMeta

#endif
