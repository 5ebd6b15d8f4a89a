#ifndef ZOLFB_SAMPLEACCESS_H
#define ZOLFB_SAMPLEACCESS_H

// Internal to the library: one sample of any data type as a number.

#include <ZolFB/FrameBuffer.h>

namespace ZolFB {
namespace detail {

// Integer samples (and the packed fields) map their full range to 0..1,
// float samples are returned as they are. (x, y) is in memory order: row y
// from the first row of the plane. Packed types: 7 and 8 have R, G, B (10
// bits) and a 2-bit channel 3; 9 and 10 have Y, Cb, Cr (a pixel pair shares Cb, Cr).
double readSample(const FrameBuffer& plane, int x, int y, int channel);
// The inverse; values outside 0..1 are clamped for integer types.
void writeSample(FrameBuffer& plane, int x, int y, int channel, double value);

bool isPacked(FrameBuffer::DataType type);
bool isFloat(FrameBuffer::DataType type);
// Channel names after unpacking a packed plane.
FrameBuffer::StringVector unpackedNames(const FrameBuffer& plane);
// A new plane of `type` with `plane`'s size, channel names (packed: unpacked
// names), orientation and metadata (attributes included), and no pixels copied.
FrameBuffer* newPlaneLike(const FrameBuffer& plane, FrameBuffer::DataType type, int width, int height);
// Throws ZolFB::Exception unless `fb` is non-null (`what` names the operation).
void requireBuffer(const FrameBuffer* fb, const char* what);

} // namespace detail
} // namespace ZolFB

#endif
