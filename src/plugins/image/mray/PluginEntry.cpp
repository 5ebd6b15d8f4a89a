// Entry points of the mental ray stub-file plug-in. It reads no options variable.
#include "IOmray.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return new ZolFB::IOmray(); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
