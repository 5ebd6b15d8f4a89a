// Entry points of the typed-property image plug-in.
#include <QelImage/IOqel.h>

#include <ZolPlugin/CreateIOPlugin.h>
#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return ZolPlugin::createIOPlugin<ZolFB::IOqel>("IOQEL_ARGS"); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
