// Entry points of the Radiance RGBE plug-in. It reads no options variable.
#include "IOrgbe.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolFB::FrameBufferIO* create() { return new ZolFB::IOrgbe(); }

ZOL_PLUGIN_ENTRY void destroy(ZolFB::FrameBufferIO* object) { delete object; }
