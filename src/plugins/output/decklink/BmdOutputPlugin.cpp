// The DeckLink output plug-in's entry points.
#include "BlackMagicModule.h"

#include <ZolPlugin/Export.h>

#include <exception>
#include <iostream>
#include <string>

ZOL_PLUGIN_ENTRY ZolApp::VideoModule* output_module_create(int mode)
{
    if (mode != 0) return nullptr;
    try
    {
        return new BmdOutput::BlackMagicModule;
    }
    catch (const std::exception& e)
    {
        // Why no module could be made, on one line.
        std::string reason = e.what();
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        std::cerr << "ERROR: " << reason << std::endl;
        return nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

ZOL_PLUGIN_ENTRY void output_module_destroy(ZolApp::VideoModule* module)
{
    delete module;
}
