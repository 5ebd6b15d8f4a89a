// Entry points of the Cineon image plug-in.
#include "IOcin.h"

#include <FilmScanPluginEntry.h>

extern "C" __attribute__((visibility("default"))) ZolFB::FrameBufferIO* create()
{
    return ZolFB::createFilmScanPlugin<ZolFB::IOcin>("IOCIN_ARGS", "Set cached frame buffer format");
}

// Takes objects made by create(); the virtual destructor lets the delete through the base pointer
// destroy the whole IOcin.
extern "C" __attribute__((visibility("default"))) void destroy(ZolFB::FrameBufferIO* object)
{
    delete object;
}
