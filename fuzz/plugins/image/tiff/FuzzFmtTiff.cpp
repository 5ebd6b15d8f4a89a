// fmt_tiff as the host drives it (getImageInfo, then readImages). The
// input's first byte chooses the I/O method (2 bits) and whether RGB files
// take libtiff's RGBA raster with added alpha (1 bit); the rest is the file.
#include <ImagePluginTarget.h>

namespace {

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO& io, ZolFB::FrameBufferIO::ReadRequest&)
{
    io.setIntAttribute("ioMethod", int(options.take(2)));
    io.setBoolAttribute("addAlphaTo3Channel", options.flag());
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_tiff", 1, choose)
