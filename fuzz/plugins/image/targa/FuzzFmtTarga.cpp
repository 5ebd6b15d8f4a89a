// fmt_targa as the host drives it (getImageInfo, then readImages). The
// input's first byte chooses the I/O method (2 bits); the rest is the file.
#include <ImagePluginTarget.h>

namespace {

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO& io, ZolFB::FrameBufferIO::ReadRequest&)
{
    io.setIntAttribute("ioMethod", int(options.take(2)));
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_targa", 1, choose)
