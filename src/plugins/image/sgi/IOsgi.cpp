/*
 * Connects the SGI header and pixel readers to the frame buffer plug-in interface. Both entry
 * points open the file afresh and parse its header; the image path then goes on to name the
 * channels, check the file's size, shape the buffer and fill it. Each call holds its own file
 * handle, and nothing is kept in the object between calls.
 */
#include "IOsgi.h"

#include "SGIHeader.h"
#include "SGIPixels.h"

#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>

#include <cstdio>
#include <memory>

namespace ZolFB {

using namespace SGI;

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File openFile(const std::string& path)
{
    // The handle closes itself when an exception leaves the caller; unique_ptr does not run its
    // deleter on null, so a failed open never reaches fclose.
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) ZolExc::throwWith<IOException>("Unable to open SGI file \"", path, "\" for reading");
    return file;
}

FrameBuffer::DataType dataType(const Header& header)
{
    return header.bytesPerChannel == 1 ? FrameBuffer::UCHAR : FrameBuffer::USHORT;
}

} // namespace

IOsgi::IOsgi() : FrameBufferIO("IOsgi", "m99")
{
    addType("sgi", "Silicon Graphics RGB Image", 0x10004);
    addType("bw", "Silicon Graphics Monochrome Image", 0x10004);
    addType("rgb", "Silicon Graphics RGB Image", 0x10004);
    addType("rgba", "Silicon Graphics RGBA Image", 0x10004);
}

std::string IOsgi::about() const { return "SGI (Plimb)"; }

void IOsgi::getImageInfo(const std::string& path, FBInfo& info) const
{
    const File file = openFile(path);
    const Header header = readHeader(file.get(), path);
    info.width = header.xsize;
    info.height = header.ysize;
    info.numChannels = header.zsize;
    info.dataType = dataType(header);
    info.orientation = FrameBuffer::NATURAL;
}

void IOsgi::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    const File file = openFile(path);
    const Header header = readHeader(file.get(), path);
    // The names and the data size are checked before the buffer is shaped, so a refused file costs
    // no pixel allocation and leaves the buffer's layout as it was.
    const std::vector<std::string> names = channelNames(header.zsize, path);
    checkDataSize(file.get(), header, path);
    fb.restructurePlanar(header.xsize, header.ysize, names, dataType(header), FrameBuffer::NATURAL);
    if (header.storage == 1) readRLE(file.get(), header, fb, path);
    else readVerbatim(file.get(), header, fb, path);
    fb.setPrimaryColorSpace(ColorSpace::Rec709());
    fb.setTransferFunction(ColorSpace::Linear());
}

} // namespace ZolFB
