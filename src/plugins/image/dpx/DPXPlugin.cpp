// Entry points of the DPX image plug-in.
#include "IOdpx.h"

#include <FilmScanPluginEntry.h>

extern "C" __attribute__((visibility("default"))) ZolFB::FrameBufferIO* create()
{
    return ZolFB::createFilmScanPlugin<ZolFB::IOdpx>("IODPX_ARGS", "");
}

extern "C" __attribute__((visibility("default"))) void destroy(ZolFB::FrameBufferIO* object)
{
    delete object;
}
