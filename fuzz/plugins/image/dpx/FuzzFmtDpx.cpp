// fmt_dpx as the host drives it: storage format, I/O settings and the image
// elements asked for come from the input's first two bytes, the file from the rest.
#include <ImagePluginTarget.h>

namespace {

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO& io, ZolFB::FrameBufferIO::ReadRequest& request)
{
    ZolFuzz::chooseFilmScanOptions(options, io);
    switch (options.take(2))
    {
    case 1: request.views = {"1"}; break;
    case 2: request.views = {"0", "2"}; break;
    case 3: request.views = {"0", "1", "2", "3", "4", "5", "6", "7"}; break;
    default: break;
    }
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_dpx", 2, choose)
