// The AJA output device's options as the host passes them: the input is split
// at newlines into option words (HDMI HDR metadata text among them) and a
// device on a scripted HDR-capable board is opened with them and closed.
#include <SilentStreams.h>

#include <ZolApp/VideoDevice.h>
#include <ZolApp/VideoModule.h>
#include <ntv2/ScriptedBoards.h>

#include <dlfcn.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

typedef ZolApp::VideoModule* (*CreateModule)(int);
typedef void (*DestroyModule)(ZolApp::VideoModule*);

CreateModule g_create = nullptr;
DestroyModule g_destroy = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    void* handle = dlopen(ZOL_PLUGIN_DIR "/AjaOutput.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) std::abort();
    g_create = reinterpret_cast<CreateModule>(dlsym(handle, "output_module_create"));
    g_destroy = reinterpret_cast<DestroyModule>(dlsym(handle, "output_module_destroy"));
    if (!g_create || !g_destroy) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NTV2Script::Board board;
    board.name = "Fuzz Board";
    board.features.hdrOut = true;
    NTV2Script::setBoards({board});

    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
            words.emplace_back();
        else
            words.back().push_back(char(data[i]));
    }
    ZolApp::VideoModule* module = g_create(0);
    if (!module) std::abort();
    ZolApp::VideoDevice* device = module->devices().at(0);
    try
    {
        device->open(words);
    }
    catch (const std::exception&)
    {
    }
    device->close();
    g_destroy(module);
    return 0;
}
