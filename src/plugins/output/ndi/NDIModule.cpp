/*
 * Starts the NDI run-time, owns the single sender device and shuts both down in reverse order. A
 * non-empty device list is what counts as open.
 */
#include "NDIModule.h"

#include "NDIVideoDevice.h"

#include <NDI/NDILib.h>
#include <ZolExc/Exception.h>

#include <memory>

namespace NDI {

NDIModule::NDIModule()
{
    // Our own open, not an override's: the object is still being built.
    NDIModule::open();
    if (m_devices.empty())
    {
        // A constructor that throws runs no destructor, so the run-time has to be shut down here.
        NDIModule::close();
        throw ZolExc::Exception("Cannot run NDI");
    }
}

NDIModule::~NDIModule() { NDIModule::close(); }

std::string NDIModule::name() const { return "NDIModule"; }

std::string NDIModule::SDKIdentifier() const { return std::string("NDI SDK Version ") + NDIlib_version(); }

std::string NDIModule::SDKInfo() const { return ""; }

void NDIModule::open()
{
    if (!m_devices.empty()) return;
    m_initialised = NDIlib_initialize();
    if (!m_initialised) return;
    auto device = std::make_unique<NDIVideoDevice>(this, "NDIVideoDevice");
    // Ownership passes to the list only for a device with formats; otherwise the unique_ptr
    // deletes it.
    if (device->numVideoFormats() > 0) m_devices.push_back(device.release());
}

void NDIModule::close()
{
    // Devices go first, because deleting an open one still destroys its NDI sender.
    for (ZolApp::VideoDevice* device : m_devices) delete device;
    m_devices.clear();
    if (m_initialised)
    {
        NDIlib_destroy();
        m_initialised = false;
    }
}

bool NDIModule::isOpen() const { return !m_devices.empty(); }

} // namespace NDI
