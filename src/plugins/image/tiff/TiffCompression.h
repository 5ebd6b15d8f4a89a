#ifndef TIFF_TIFFCOMPRESSION_H
#define TIFF_TIFFCOMPRESSION_H

#include <ZolFB/FrameBufferIO.h>

#include <cstdint>
#include <string>

namespace ZolFB {
namespace Tiff {

// libtiff's code of the old deflate compression, the writer's default.
constexpr uint16_t defaultCompression = 32946;

// The codec list every type registers: (name, description) in table order.
FrameBufferIO::StringPairVector compressionCodecs();
// The code of a codec name; false for a name outside the table.
bool compressionCode(const std::string& name, uint16_t& code);
// The name of a compression code; "Unknown Tag (<code>)" outside the table.
std::string compressionName(uint16_t code);

} // namespace Tiff
} // namespace ZolFB

#endif
