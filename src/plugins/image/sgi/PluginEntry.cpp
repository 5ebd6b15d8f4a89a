// Entry points of the SGI image plug-in. It reads no options variable.
#include "IOsgi.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return new ZolFB::IOsgi(); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
