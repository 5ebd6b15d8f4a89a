// fmt_cineon as the host drives it: storage format and I/O settings come from
// the input's first byte, the file from the rest.
#include <ImagePluginTarget.h>

namespace {

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO& io, ZolFB::FrameBufferIO::ReadRequest&)
{
    ZolFuzz::chooseFilmScanOptions(options, io);
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_cineon", 1, choose)
