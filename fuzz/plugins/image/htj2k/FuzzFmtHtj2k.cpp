// fmt_htj2k as the host drives it: the I/O method comes from the input's
// first byte, the code stream from the rest.
#include <ImagePluginTarget.h>

namespace {

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO& io, ZolFB::FrameBufferIO::ReadRequest&)
{
    io.setIntAttribute("ioMethod", int(options.take(2)));
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_htj2k", 1, choose)
