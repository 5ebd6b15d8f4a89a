// Entry points of the depth-file plug-in. It reads no options variable.
#include "IOz.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return new ZolFB::IOz(true); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
