// fmt_png as the host drives it: the whole input is the file.
#include <ImagePluginTarget.h>

namespace {

void choose(ZolFuzz::OptionBits&, ZolFB::FrameBufferIO&, ZolFB::FrameBufferIO::ReadRequest&) {}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_png", 0, choose)
