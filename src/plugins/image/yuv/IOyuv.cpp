/*
 * Reads raw YUV frames whose dimensions come from the file's length alone, so an unknown length
 * throws before the frame buffer is touched. A read then shapes the planes, opens the file and
 * lets readFrameRows fill them, which relies on that shape.
 */
#include "IOyuv.h"

#include "FrameRows.h"
#include "FrameSize.h"

#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolUtil/Path.h>

#include <cstdio>
#include <memory>

namespace ZolFB {

using namespace YUV;

IOyuv::IOyuv() : FrameBufferIO("IOyuv", "mx") { addType("yuv", "YCbCr raw image file", 0x10004); }

std::string IOyuv::about() const { return "Raw 4:2:2 HD/SD YUV"; }

void IOyuv::getImageInfo(const std::string& path, FBInfo& info) const
{
    const FrameSize size = frameSizeOf(fileSizeOf(path));
    info.width = size.width;
    info.height = size.height;
    info.numChannels = 3;
    info.dataType = FrameBuffer::UCHAR;
    info.orientation = FrameBuffer::TOPLEFT;
}

void IOyuv::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    const FrameSize size = frameSizeOf(fileSizeOf(path));
    // Factors 1, 2, 2 halve U and V across but not down: 1920 x 1080 gets 960 x 1080 chroma
    // planes.
    fb.restructurePlanar(size.width, size.height, {1, 2, 2}, {1, 1, 1}, {"Y", "U", "V"}, FrameBuffer::UCHAR,
                         FrameBuffer::TOPLEFT);
    fb.setPrimaryColorSpace(ColorSpace::Rec601());
    fb.setConversion(ColorSpace::Rec601());

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(ZolUtil::fopen(path, "rb"), std::fclose);
    if (!file) ZolExc::throwWith<IOException>("YUV: can't open file: ", path);
    readFrameRows(file.get(), fb, path);
}

} // namespace ZolFB
