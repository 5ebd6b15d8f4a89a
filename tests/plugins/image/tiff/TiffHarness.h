#ifndef ZOL_TEST_TIFFHARNESS_H
#define ZOL_TEST_TIFFHARNESS_H

#include "TiffFixtures.h"

#include <ZolTest/LoadedImagePlugin.h>

#include <Imath/half.h>

#include <cstring>
#include <memory>
#include <string>

// fmt_tiff loaded as the host loads it, with a folder for fixtures.
struct TiffHarness : ZolTest::LoadedImagePlugin
{
    explicit TiffHarness(const char* args = nullptr) : LoadedImagePlugin("fmt_tiff", "IOTIFF_ARGS", args) {}

    std::string write(const ZolFB::FrameBuffer& fb, const std::string& codec = "", const std::string& name = "out.tif",
                      bool keepPlanar = false) const
    {
        ZolFB::FrameBufferIO::WriteRequest request;
        request.codec = codec;
        request.keepPlanar = keepPlanar;
        const std::string path = dir.file(name);
        io->writeImage(fb, path, request);
        return path;
    }
};

// Channels over every plane of `fb`.
inline int channelCount(const ZolFB::FrameBuffer& fb)
{
    int n = 0;
    for (const ZolFB::FrameBuffer* p = &fb; p; p = p->nextPlane()) n += p->numChannels();
    return n;
}

// Channel `c` (counted over the planes) of the pixel seen at column x of row
// y from the top, whatever the orientation, as a number.
inline double seenSample(const ZolFB::FrameBuffer& fb, int x, int y, int c)
{
    const ZolFB::FrameBuffer* plane = &fb;
    while (c >= plane->numChannels()) c -= plane->numChannels(), plane = plane->nextPlane();
    const auto o = plane->orientation();
    const bool bottomFirst = o == ZolFB::FrameBuffer::NATURAL || o == ZolFB::FrameBuffer::BOTTOMRIGHT;
    const bool mirrored = o == ZolFB::FrameBuffer::TOPRIGHT || o == ZolFB::FrameBuffer::BOTTOMRIGHT;
    const int row = bottomFirst ? plane->height() - 1 - y : y, column = mirrored ? plane->width() - 1 - x : x;
    const unsigned char* p =
        plane->scanline<unsigned char>(row) + column * plane->bytesPerPixel() + c * plane->bytesPerChannel();
    switch (plane->dataType())
    {
    case ZolFB::FrameBuffer::UCHAR: return *p;
    case ZolFB::FrameBuffer::USHORT: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case ZolFB::FrameBuffer::UINT: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case ZolFB::FrameBuffer::HALF: { Imath::half v; std::memcpy(&v, p, 2); return float(v); }
    case ZolFB::FrameBuffer::FLOAT: { float v; std::memcpy(&v, p, 4); return v; }
    default: return -1e30;
    }
}

#endif
