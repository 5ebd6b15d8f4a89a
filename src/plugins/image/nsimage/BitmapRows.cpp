/*
 * Copies an AppKit bitmap's samples into a frame buffer. The caller first gets the data type from
 * readType and shapes the buffer with it and the bitmap's size; copyRowsBottomUp relies on that
 * match.
 */
#include "NSIMAGE/BitmapRows.h"

#include <AppKit/NSBitmapImageRep.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <cstring>

namespace ZolFB {
namespace NSImageBridge {

// One-bit samples map to UCHAR because they are expanded to a byte each. An unknown depth leaves
// `type` as it was.
bool readType(long bitsPerSample, FrameBuffer::DataType& type)
{
    switch (bitsPerSample)
    {
    case 1:
    case 8: type = FrameBuffer::UCHAR; return true;
    case 16: type = FrameBuffer::USHORT; return true;
    case 32: type = FrameBuffer::FLOAT; return true;
    default: return false;
    }
}

void copyRowsBottomUp(const NSBitmapImageRep& bitmap, FrameBuffer& fb)
{
    const bool bits = bitmap.bitsPerSample() == 1;
    const size_t samplesPerRow = size_t(fb.width()) * size_t(fb.numChannels());
    // Ten one-bit samples need (10 + 7) / 8 = 2 bytes. The bitmap's rows may be longer through
    // padding, which is skipped.
    const size_t rowBytes = bits ? (samplesPerRow + 7) / 8 : samplesPerRow * fb.bytesPerChannel();
    const long bytesPerRow = bitmap.bytesPerRow();
    if (bytesPerRow < 0 || size_t(bytesPerRow) < rowBytes)
        ZolExc::throwWith<IOException>("NSImage: bitmap rows of ", bytesPerRow, " bytes are too short for ", rowBytes);
    const unsigned char* data = bitmap.bitmapData();
    const int height = fb.height();
    for (int i = 0; i < height; ++i)
    {
        const unsigned char* in = data + size_t(i) * size_t(bytesPerRow);
        unsigned char* out = fb.scanline<unsigned char>(height - 1 - i);
        if (!bits)
        {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        // The highest bit comes first: sample 10 is in byte 1, shifted down by 5.
        for (size_t s = 0; s < samplesPerRow; ++s) out[s] = (in[s / 8] >> (7 - s % 8)) & 1 ? 255 : 0;
    }
}

} // namespace NSImageBridge
} // namespace ZolFB
