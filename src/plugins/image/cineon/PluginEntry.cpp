// Entry points of the Cineon image plug-in.
#include <Cineon/IOcin.h>

#include <FilmScan/CreatePlugin.h>
#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    return ZolFB::FilmScan::createPlugin<ZolFB::IOcin>("IOCIN_ARGS", "Set cached frame buffer format");
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
