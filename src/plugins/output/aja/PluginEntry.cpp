// The host's entry points: mode 0 programs the boards, mode 1 leaves them as
// the control panel set them.
#include "AJAModule.h"

#include <ZolPlugin/Export.h>

ZOL_PLUGIN_ENTRY ZolApp::VideoModule* output_module_create(int mode)
{
    using namespace AjaOutput;
    try
    {
        if (mode == NormalMode) return new AJAModule(nullptr, normalApplicationCode, NormalMode);
        if (mode == ControlPanelMode) return new AJAModule(nullptr, controlPanelApplicationCode, ControlPanelMode);
    }
    catch (...)
    {
    }
    return nullptr;
}

ZOL_PLUGIN_ENTRY void output_module_destroy(ZolApp::VideoModule* module)
{
    delete module;
}
