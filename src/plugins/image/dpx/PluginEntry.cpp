// Entry points of the DPX image plug-in.
#include <DPX/IOdpx.h>

#include <FilmScan/CreatePlugin.h>
#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    return ZolFB::FilmScan::createPlugin<ZolFB::IOdpx>("IODPX_ARGS", "");
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
