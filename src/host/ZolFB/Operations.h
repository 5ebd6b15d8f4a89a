#ifndef ZOLFB_OPERATIONS_H
#define ZOLFB_OPERATIONS_H

#include <ZolFB/FrameBuffer.h>
#include <string>
#include <vector>

namespace ZolFB {

// Whole-buffer operations. A returned buffer that is not the argument is new
// (allocated with the class's allocator) and belongs to the caller; it carries
// the argument's attributes and metadata. Invalid arguments throw
// ZolFB::Exception (or UnsupportedException for data types an operation
// cannot handle).

// Shapes `destination` to the inclusive box (x0, y0)-(x1, y1) of `source`
// (coordinates from the source's first pixel) and copies it, every plane
// included (a sampled plane takes the box divided by its sampling).
// Attributes are not copied. Throws when the box is empty or leaves the source.
void cropInto(const FrameBuffer* source, FrameBuffer* destination, int x0, int y0, int x1, int y1);

// The buffer with samples of `type` (1 u8, 2 u16, 3 u32, 4 half, 5 float,
// 6 double; 0 one bit). Integers map their full range to 0..1 for floats and
// to each other (u8 255 -> 1.0f -> u16 65535); floats are clamped to 0..1
// when they become integers. Packed types (7..10) are unpacked to RGB first.
// Every plane is converted. Returns the argument when it already has `type`.
FrameBuffer* copyConvert(FrameBuffer* fb, FrameBuffer::DataType type);
const FrameBuffer* copyConvert(const FrameBuffer* fb, FrameBuffer::DataType type);

// The buffer in linear Rec. 709 RGB(A): packed types unpacked, planes merged,
// YUV (with its Conversion() and Range()) and Y-RY-BY turned into RGB, the
// transfer function (Linear, sRGB, Rec709, Rec601, Gamma with the float
// attribute Gamma(), default 2.2) removed and primaries other than Rec. 709
// converted. Half and float stay half and float, other types become float.
// Returns the argument when there is nothing to do. Unknown transfer
// functions are left as they are (a "WARNING: " line).
FrameBuffer* convertToLinearRGB709(FrameBuffer* fb);
const FrameBuffer* convertToLinearRGB709(const FrameBuffer* fb);

// The buffer as float RGB(A): packed types unpacked, planes merged, YUV
// (marked so, or with channels Y, U and V) and Y-RY-BY turned into RGB;
// transfer function and primaries are kept. Returns the argument when it is
// neither packed, YUV nor Y-RY-BY.
const FrameBuffer* convertToRGB(const FrameBuffer* fb);

// One interleaved buffer with the channels of every plane in plane order, the
// sampled planes resampled (nearest sample) to the first plane's size, all of
// the widest data type. Returns the argument when it has one plane.
FrameBuffer* mergePlanes(FrameBuffer* fb);
const FrameBuffer* mergePlanes(const FrameBuffer* fb);

// A new interleaved buffer with the named channels (from any plane) in that
// order. Throws for an unknown name or an empty list.
FrameBuffer* channelMap(const FrameBuffer* fb, const std::vector<std::string>& names);

// One new single-channel buffer per channel (planes in order).
std::vector<FrameBuffer*> split(const FrameBuffer* fb);

// In place, every plane: reverse the order of the rows (flip) or of the
// pixels in each row (flop). The orientation field is not changed.
void flip(FrameBuffer* fb);
void flop(FrameBuffer* fb);

} // namespace ZolFB

#endif
