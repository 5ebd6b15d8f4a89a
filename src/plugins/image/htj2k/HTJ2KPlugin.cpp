// Entry points of the HTJ2K image plug-in. It reads no options variable.
#include "IOhtj2k.h"

#define ZOL_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

ZOL_PLUGIN_EXPORT ZolFB::FrameBufferIO* create()
{
    return new ZolFB::IOhtj2k(ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
}

ZOL_PLUGIN_EXPORT void destroy(ZolFB::FrameBufferIO* object)
{
    delete object;
}
