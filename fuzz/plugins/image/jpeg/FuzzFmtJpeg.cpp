// fmt_jpeg as the host drives it (getImageInfo, then readImages). The
// input's first byte chooses the I/O method (2 bits) and the storage format
// (1 bit: planar YUV through the plug-in's code linked in, else the plug-in
// as loaded, reading RGBA); the rest is the file.
#include <ImagePlugin.h>
#include <InputFile.h>
#include <OptionBits.h>
#include <SilentStreams.h>

#include <JPEG/IOjpeg.h>

namespace {

ZolFuzz::ImagePlugin* plugin;
ZolFuzz::InputFile* file;
ZolFB::IOjpeg* planarReader;

void readAll(ZolFB::FrameBufferIO& io, const std::string& path)
{
    try
    {
        ZolFB::FBInfo info;
        io.getImageInfo(path, info);
    }
    catch (const std::exception&)
    {
    }
    ZolFB::FrameBuffer fb;
    try
    {
        io.readImage(fb, path, {});
    }
    catch (const std::exception&)
    {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    plugin = new ZolFuzz::ImagePlugin("fmt_jpeg");
    file = new ZolFuzz::InputFile;
    planarReader = new ZolFB::IOjpeg(ZolFB::IOjpeg::PlanarYUV, ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZolFuzz::OptionBits options;
    if (!options.split(data, size, 1)) return 0;
    const int ioMethod = int(options.take(2));
    ZolFB::FrameBufferIO& io = options.flag() ? static_cast<ZolFB::FrameBufferIO&>(*planarReader) : plugin->io();
    io.setIntAttribute("ioMethod", ioMethod);
    file->assign(data, size);
    readAll(io, file->path());
    return 0;
}
