// Entry points of the HTJ2K image plug-in. It reads no options variable.
#include "IOhtj2k.h"

#include <ZolPlugin/Export.h>
#include <ZolPlugin/IOOptions.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create()
{
    return new ZolFB::IOhtj2k(ZolFB::StreamingFrameBufferIO::StandardIO, ZolPlugin::IOOptions::defaultSize,
                              ZolPlugin::IOOptions::defaultMaxAsync);
}

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
