#ifndef NSIMAGE_BITMAPROWS_H
#define NSIMAGE_BITMAPROWS_H

#include <ZolFB/FrameBuffer.h>

class NSBitmapImageRep;

namespace ZolFB {
namespace NSImageBridge {

// What the host reads for a bitmap of `bitsPerSample`: 8, 16 and 32 (float)
// bits as they are, 1 bit as 8-bit samples; false for any other depth.
bool readType(long bitsPerSample, FrameBuffer::DataType& type);

// Copies the bitmap's rows into `fb` (already of its size, sample count and
// read type) bottom row first: row i of the bitmap becomes row h - 1 - i.
// 1-bit samples become 0 and 255. Never reads past a bitmap row's
// bytesPerRow: a bitmap whose rows are too short for its width throws.
void copyRowsBottomUp(const NSBitmapImageRep& bitmap, FrameBuffer& fb);

} // namespace NSImageBridge
} // namespace ZolFB

#endif
