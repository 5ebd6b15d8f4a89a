/*
 * Copies a rectangle of one image into another buffer, extra planes included. cropInto checks the
 * box, scales it to the size of each further plane and builds those crops aside, then reshapes the
 * destination, fills it and attaches them. shapeLike sets up the layout of each target and copyBox
 * moves the samples, so shapeLike has to run first.
 */
#include "SampleAccess.h"
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>
#include <cstring>
#include <memory>

namespace ZolFB {

namespace {

// Column or row of a plane of `planeSize` samples under image coordinate v of an image of `imageSize`.
int planeCoordinate(int v, int planeSize, int imageSize)
{
    // Widened before multiplying, as the product can exceed int. Rounds down: column 101 of a
    // 1920-wide image is column 50 in a 960-wide plane.
    return int((long long)v * planeSize / imageSize);
}

void copyBox(const FrameBuffer& source, FrameBuffer& target, int x0, int y0)
{
    const size_t pixelBytes = source.bytesPerPixel();
    // Rows can be copied as bytes only if each pixel has whole bytes of its own. In the two
    // excluded layouts neighbouring pixels share chroma, so they go sample by sample.
    const bool wholeBytes = pixelBytes > 0 && source.dataType() != FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8 &&
                            source.dataType() != FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8;
    const int channels = source.dataType() == FrameBuffer::BIT || wholeBytes ? source.numChannels() : 3;
    for (int y = 0; y < target.height(); ++y)
    {
        if (wholeBytes)
        {
            std::memcpy(target.scanline<unsigned char>(y),
                        source.scanline<unsigned char>(y0 + y) + size_t(x0) * pixelBytes,
                        size_t(target.width()) * pixelBytes);
            continue;
        }
        for (int x = 0; x < target.width(); ++x)
            for (int c = 0; c < channels; ++c)
                detail::writeSample(target, x, y, c, detail::readSample(source, x0 + x, y0 + y, c));
    }
}

void shapeLike(FrameBuffer& target, const FrameBuffer& source, int width, int height)
{
    target.restructure(width, height, 0, source.numChannels(), source.dataType(), nullptr,
                       &source.channelNames(), source.orientation(), true, 0, 0, nullptr, false);
    target.setYUV(source.isYUV());
    target.setYRYBY(source.isYRYBY());
}

} // namespace

void cropInto(const FrameBuffer* source, FrameBuffer* destination, int x0, int y0, int x1, int y1)
{
    detail::requireBuffer(source, "cropInto");
    detail::requireBuffer(destination, "cropInto");
    if (source == destination) throw Exception("cropInto: source and destination must differ");
    // The box includes both corners, so x0 = 10 and x1 = 19 is 10 columns. An empty image fails
    // this test for any box, which also keeps planeCoordinate from dividing by zero.
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 >= source->width() || y1 >= source->height())
    {
        ZolExc::throwWith<Exception>("cropInto: box (", x0, ", ", y0, ") - (", x1, ", ", y1, ") is not inside the ",
                                     source->width(), " x ", source->height(), " image");
    }
    if (source->depth() > 1) throw UnsupportedException("cropInto: frame buffers with depth are not supported");

    // Shape the planes first; `destination` changes only when all are made.
    std::unique_ptr<FrameBuffer> planes;
    for (const FrameBuffer* p = source->nextPlane(); p; p = p->nextPlane())
    {
        const int px0 = planeCoordinate(x0, p->width(), source->width());
        const int py0 = planeCoordinate(y0, p->height(), source->height());
        // Both corners are mapped instead of scaling the width. In a half-width plane columns 101
        // to 102 become 50 to 51, two columns, where halving the width would keep just one.
        const int px1 = planeCoordinate(x1, p->width(), source->width());
        const int py1 = planeCoordinate(y1, p->height(), source->height());
        FrameBuffer* plane = new FrameBuffer;
        // Owns the plane until it joins the chain, so a throw while shaping or copying does not
        // leak it.
        std::unique_ptr<FrameBuffer> guard(plane);
        shapeLike(*plane, *p, px1 - px0 + 1, py1 - py0 + 1);
        copyBox(*p, *plane, px0, py0);
        guard.release();
        if (planes)
            planes->appendPlane(plane);
        else
            planes.reset(plane);
    }
    shapeLike(*destination, *source, x1 - x0 + 1, y1 - y0 + 1);
    copyBox(*source, *destination, x0, y0);
    destination->setPixelAspectRatio(source->pixelAspectRatio());
    if (planes) destination->appendPlane(planes.release());
}

} // namespace ZolFB
