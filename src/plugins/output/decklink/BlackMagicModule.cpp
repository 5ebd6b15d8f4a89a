/*
 * Lists the DeckLink boards and owns the resulting output devices. The constructor calls open,
 * which applies the requested profile, walks the driver's iterator and keeps a device for each
 * board that has an output interface and at least one video format. The device list is also the
 * open state, so an open that finds nothing leaves the module closed, and the constructor turns
 * that into an exception.
 */
#include "BlackMagicModule.h"

#include "DeckLinkAPILoader.h"
#include "DeckLinkOwned.h"
#include "DeckLinkProfile.h"
#include "DeckLinkVideoDevice.h"

#include <ZolExc/Throw.h>
#include <ZolUtil/EnvVar.h>

#include <memory>
#include <sstream>

namespace BmdOutput {

namespace {

// Read when the plug-in is loaded.
struct RegisteredProfile
{
    RegisteredProfile() { ZolUtil::EnvVarRegistryImp::getInstance()->add(variable); }
    ZolUtil::RegEnvVar<std::string> variable{"ZOL_BLACKMAGIC_PROFILE", ""};
};

const RegisteredProfile evBlackmagicProfile;

// The board's display name; throws when it cannot be read whole.
std::string displayName(IDeckLink* board)
{
    CFStringRef text = nullptr;
    if (board->GetDisplayName(&text) != S_OK || !text)
        ZolExc::throwWith("Cannot get DeckLink device name");
    char name[256];
    // Fails for a name that does not fit 256 bytes with its terminator or has characters outside
    // Mac Roman. The string is released before the result is tested, so the throw does not leak
    // it.
    const bool copied = CFStringGetCString(text, name, sizeof name, kCFStringEncodingMacRoman);
    CFRelease(text);
    if (!copied) ZolExc::throwWith("Cannot get DeckLink device name");
    return name;
}

} // namespace

BlackMagicModule::BlackMagicModule() : VideoModule(nullptr)
{
    open();
    if (!isOpen()) ZolExc::throwWith("Black Magic: no boards found");
}

BlackMagicModule::~BlackMagicModule()
{
    close();
}

std::string BlackMagicModule::name() const
{
    return "BlackMagic";
}

std::string BlackMagicModule::SDKIdentifier() const
{
    std::ostringstream text;
    text << "DeckLink SDK Version " << "15.2";
    return text.str();
}

std::string BlackMagicModule::SDKInfo() const
{
    return "";
}

void BlackMagicModule::open()
{
    if (isOpen()) return;
    const std::string& profile = evBlackmagicProfile.variable.value();
    // Done before the iterator is created, since a profile can change which devices a board
    // presents.
    if (!profile.empty()) setBmdDeviceProfile(profile);
    Owned<IDeckLinkIterator> iterator(CreateDeckLinkIteratorInstance());
    if (!iterator) ZolExc::throwWith("Decklink driver failed to initialize or is not installed");
    try
    {
        for (IDeckLink* found = nullptr; iterator->Next(&found) == S_OK && found; found = nullptr)
        {
            // Owned holds the reference during the steps that may skip or throw; board.release()
            // later passes it to the device.
            Owned<IDeckLink> board(found);
            const std::string name = displayName(board.get());
            void* output = nullptr;
            if (board->QueryInterface(IID_IDeckLinkOutput, &output) != S_OK || !output)
            {
                // An input-only interface.
                if (output) static_cast<IDeckLinkOutput*>(output)->Release();
                continue;
            }
            std::unique_ptr<DeckLinkVideoDevice> device(
                new DeckLinkVideoDevice(this, name, board.release(), static_cast<IDeckLinkOutput*>(output)));
            // A device without formats is deleted when the unique_ptr goes out of scope.
            if (device->numVideoFormats() > 0) m_devices.push_back(device.release());
        }
    }
    catch (...)
    {
        // A board that cannot be listed ends the listing: nothing made so far is kept.
        close();
        throw;
    }
}

void BlackMagicModule::close()
{
    for (ZolApp::VideoDevice* device : m_devices) delete device;
    m_devices.clear();
}

bool BlackMagicModule::isOpen() const
{
    return !m_devices.empty();
}

} // namespace BmdOutput
