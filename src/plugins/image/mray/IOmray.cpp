/*
 * Presents a mental ray stub file as a blank image with its fields as attributes. readStubFields
 * splits the text, getImageInfo checks the size and names the fields, and readImage goes through
 * getImageInfo, so both calls refuse the same files.
 */
#include "IOmray.h"

#include "StubFile.h"

#include <FilmScan/ImageSize.h>
#include <FilmScan/LeadingNumber.h>
#include <ZolExc/Throw.h>

#include <cstring>

namespace ZolFB {

using namespace MRay;

namespace {

// The image side in `field`; sizes a header may not claim are refused.
int imageSide(const std::string& field, const std::string& path)
{
    uint32_t side = 0;
    if (!FilmScan::leadingImageSide(field, side))
        ZolExc::throwWith<Exception>("Invalid image size in mray stub file: ", path);
    return int(side);
}

} // namespace

IOmray::IOmray() : FrameBufferIO("", "mz")
{
    addType("*mraysubfile*", "Mental Ray Stub File Reader", ImageRead);
}

std::string IOmray::about() const { return "Mental Ray Stub File"; }

void IOmray::getImageInfo(const std::string& path, FBInfo& info) const
{
    const StubFields fields = readStubFields(path);
    const int width = imageSide(fields[1], path);
    const int height = imageSide(fields[2], path);
    // Each side has passed its own check by now; this one judges the two together.
    if (!FilmScan::plausibleImageSize(uint32_t(width), uint32_t(height)))
        ZolExc::throwWith<Exception>("Invalid image size in mray stub file: ", path);
    info.width = info.uncropWidth = width;
    info.height = info.uncropHeight = height;
    info.uncropX = info.uncropY = 0;
    info.pixelAspect = 1.0f;
    info.orientation = FrameBuffer::NATURAL;
    // Indexes up to 7 are valid because readStubFields refuses fewer than eight fields. Fields
    // after the eighth are not carried over.
    for (int field = 7; field >= 1; --field)
        info.proxy.newAttribute("Mental Ray [" + std::to_string(field) + "]", fields[size_t(field)]);
    info.proxy.newAttribute("Mental Ray Version", fields[0]);
}

void IOmray::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    // The file is parsed again here, so no earlier getImageInfo call is needed.
    FBInfo info;
    getImageInfo(path, info);
    fb.restructure(info.width, info.height, 0, 1, FrameBuffer::UCHAR);
    // A stub holds no pixels: the image is blank, not whatever new memory holds.
    std::memset(fb.pixels(), 0, fb.planeSize());
    info.proxy.copyAttributesTo(&fb);
}

} // namespace ZolFB
