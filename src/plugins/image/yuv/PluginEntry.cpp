// Entry points of the raw YUV plug-in. It reads no options variable.
#include "IOyuv.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return new ZolFB::IOyuv(); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
