// The smallest output plug-in: a module with one device, built twice so the
// tests can see what each loaded plug-in keeps to itself.
#include <ZolApp/VideoDevice.h>
#include <ZolApp/VideoModule.h>
#include <ZolPlugin/Export.h>

#include <memory>

namespace {

// An inert device: no size, never open, default formats. Sending events is left to the base class,
// which is what the clock test exercises.
class ClockDevice : public ZolApp::VideoDevice
{
  public:
    explicit ClockDevice(ZolApp::VideoModule* module) : VideoDevice(module, "Clock Device", 0) {}

    Resolution resolution() const override { return Resolution(); }
    Timing timing() const override { return Timing(); }
    VideoFormat format() const override { return VideoFormat(); }
    size_t width() const override { return 0; }
    size_t height() const override { return 0; }
    void open(const std::vector<std::string>&) override {}
    void close() override {}
    bool isOpen() const override { return false; }
    void clearCaches() const override {}
};

class ClockModule : public ZolApp::VideoModule
{
  public:
    // The list holds raw pointers, so the module owns its device and the destructor below has to
    // delete it.
    ClockModule() { m_devices.push_back(new ClockDevice(this)); }
    ~ClockModule() override
    {
        for (ZolApp::VideoDevice* device : m_devices) delete device;
    }
    std::string name() const override { return "Clock Module"; }
};

} // namespace

// Only mode 0 creates a module; other modes get null, as does a failed construction.
ZOL_PLUGIN_ENTRY ZolApp::VideoModule* output_module_create(int mode)
{
    if (mode != 0) return nullptr;
    // No exception may leave the entry point, since the caller is on the other side of a library
    // boundary.
    try
    {
        return new ClockModule;
    }
    catch (...)
    {
        return nullptr;
    }
}

// Deletes inside the plug-in that did the allocation, so new and delete come from the same
// library. Null is harmless here.
ZOL_PLUGIN_ENTRY void output_module_destroy(ZolApp::VideoModule* module)
{
    delete module;
}
