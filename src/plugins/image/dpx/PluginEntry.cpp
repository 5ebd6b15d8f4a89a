// Entry points of the DPX image plug-in.
#include "IOdpx.h"

#include <FilmScanPluginEntry.h>
#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    return ZolFB::createFilmScanPlugin<ZolFB::IOdpx>("IODPX_ARGS", "");
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
