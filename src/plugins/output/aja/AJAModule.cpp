/*
 * Presents the AJA boards in the machine to the host as video devices. Construction runs open,
 * which walks the scanner's indices and makes a KonaVideoDevice for each board; close and the
 * destructor delete them again. The inherited m_devices list is the shared state: the module
 * counts as open while that list holds a device.
 */
#include "AJAModule.h"

#include "KonaVideoDevice.h"

#include <ZolExc/Exception.h>
#include <ntv2/Card.h>

#include <memory>

namespace AjaOutput {

namespace {

// The board library version the plug-in is built against.
const char* const sdkVersion = "17.1.0";

} // namespace

AJAModule::AJAModule(void* opaque, unsigned applicationCode, OperationMode mode)
    : VideoModule(opaque), m_mode(mode), m_applicationCode(applicationCode)
{
    open();
    if (!isOpen()) throw ZolExc::Exception("AJA: no devices found");
}

AJAModule::~AJAModule()
{
    deleteDevices();
}

std::string AJAModule::name() const
{
    return m_mode == ControlPanelMode ? "AJA (Control Panel)" : "AJA";
}

std::string AJAModule::SDKIdentifier() const
{
    return std::string("AJA NTV2 SDK Version ") + sdkVersion;
}

std::string AJAModule::SDKInfo() const
{
    return std::string();
}

void AJAModule::open()
{
    // Without this test a second call would append a second device for each board.
    if (isOpen()) return;
    CNTV2Card card;
    try
    {
        for (ULWord index = 0; CNTV2DeviceScanner::GetDeviceAtIndex(index, card); ++index)
        {
            auto device = std::make_unique<KonaVideoDevice>(this, card.GetDisplayName(), index, m_applicationCode,
                                                            m_mode);
            m_devices.push_back(device.release());
        }
    }
    catch (...)
    {
        // The devices made before the failing one would otherwise be lost
        // with the module that never finishes construction.
        deleteDevices();
        throw;
    }
}

void AJAModule::close()
{
    deleteDevices();
}

bool AJAModule::isOpen() const
{
    return !m_devices.empty();
}

void AJAModule::deleteDevices()
{
    // The list owns its devices through raw pointers. Clearing it afterwards lets the destructor
    // run after close without deleting a device twice.
    for (ZolApp::VideoDevice* device : m_devices) delete device;
    m_devices.clear();
}

} // namespace AjaOutput
