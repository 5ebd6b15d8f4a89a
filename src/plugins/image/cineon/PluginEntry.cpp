// Entry points of the Cineon image plug-in.
#include "IOcin.h"

#include <FilmScanPluginEntry.h>
#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    return ZolFB::createFilmScanPlugin<ZolFB::IOcin>("IOCIN_ARGS", "Set cached frame buffer format");
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
