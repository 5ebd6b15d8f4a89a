// Entry points of the NDI output plug-in.
#include "NDIModule.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolApp::VideoModule* output_module_create(int mode)
{
    if (mode != 0) return nullptr;
    try
    {
        return new NDI::NDIModule;
    }
    catch (...)
    {
        // A failed construction reaches the host as the same null as an unsupported mode, so no
        // exception leaves the entry point.
        return nullptr;
    }
}

ZOL_PLUGIN_ENTRY void output_module_destroy(ZolApp::VideoModule* module)
{
    delete module;
}
