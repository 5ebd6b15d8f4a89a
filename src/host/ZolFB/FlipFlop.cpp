/*
 * Mirrors a frame buffer in place, top to bottom with flip and left to right with flop. Both walk
 * the plane chain, check each plane with requireFlat and then move its pixels; the orientation
 * mark is not changed.
 */
#include "SampleAccess.h"
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <algorithm>
#include <vector>

namespace ZolFB {

namespace {

void requireFlat(const FrameBuffer& plane, const char* what)
{
    if (plane.depth() > 1)
    {
        ZolExc::throwWith<UnsupportedException>(what, ": frame buffers with depth ", plane.depth(),
                                                " are not supported");
    }
}

void flopPlane(FrameBuffer& plane)
{
    const int w = plane.width();
    const size_t pixelBytes = plane.bytesPerPixel();
    // BIT has a pixel size of 0 and a 4:2:2 pixel shares chroma with its neighbour, so neither can
    // be swapped as a block of bytes.
    const bool wholeBytes = pixelBytes > 0 && plane.dataType() != FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8 &&
                            plane.dataType() != FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8;
    std::vector<unsigned char> pixel(pixelBytes);
    std::vector<double> samples;
    for (int y = 0; y < plane.height(); ++y)
    {
        if (wholeBytes)
        {
            unsigned char* row = plane.scanline<unsigned char>(y);
            // With w = 5, x takes 0 and 1, swapping pixels 0 and 4, then 1 and 3; the middle one
            // stays.
            for (int x = 0; x < w / 2; ++x)
                std::swap_ranges(row + size_t(x) * pixelBytes, row + size_t(x + 1) * pixelBytes,
                                 row + size_t(w - 1 - x) * pixelBytes);
            continue;
        }
        // Bits and shared-chroma pairs: through the samples of the row.
        const int channels = plane.dataType() == FrameBuffer::BIT ? plane.numChannels() : 3;
        // The row is read in full before the first write, since a write lands on a pixel whose
        // samples may still be needed.
        samples.assign(size_t(w) * size_t(channels), 0.0);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                samples[size_t(x) * size_t(channels) + size_t(c)] = detail::readSample(plane, x, y, c);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                detail::writeSample(plane, w - 1 - x, y, c, samples[size_t(x) * size_t(channels) + size_t(c)]);
    }
}

} // namespace

void flip(FrameBuffer* fb)
{
    detail::requireBuffer(fb, "flip");
    for (FrameBuffer* p = fb; p; p = p->nextPlane())
    {
        requireFlat(*p, "flip");
        const size_t bytes = p->scanlineSize();
        // Rows move with their padding; extra scanlines beyond height() stay where they are.
        for (int y = 0; y < p->height() / 2; ++y)
        {
            unsigned char* top = p->scanline<unsigned char>(y);
            std::swap_ranges(top, top + bytes, p->scanline<unsigned char>(p->height() - 1 - y));
        }
    }
}

void flop(FrameBuffer* fb)
{
    detail::requireBuffer(fb, "flop");
    for (FrameBuffer* p = fb; p; p = p->nextPlane())
    {
        requireFlat(*p, "flop");
        flopPlane(*p);
    }
}

} // namespace ZolFB
