// Entry points of the Targa image plug-in.
#include <Targa/IOtarga.h>

#include <ZolPlugin/CreateIOPlugin.h>
#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return ZolPlugin::createIOPlugin<ZolFB::IOtarga>("IOTARGA_ARGS"); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
