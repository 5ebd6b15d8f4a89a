/*
 * Loads the plug-in against one scripted board and drives its first device for the derived tests.
 * Call load() first, as it sets the device pointer that open() and refusal() use. Both capture
 * standard output while opening; one returns the text, the other the exception's message.
 */
#include "BmdDeviceFixture.h"

#include <ZolTest/CapturedOutput.h>

#include <exception>

void BmdDeviceFixture::load(const DeckLinkStandIn::BoardScript& script)
{
    DeckLinkStandIn::setBoards({script});
    m_plugin = std::make_unique<ZolTest::PluginLoader>("BmdOutput", 0);
    ASSERT_NE(m_plugin->object<ZolApp::VideoModule>(), nullptr);
    m_device = m_plugin->object<ZolApp::VideoModule>()->devices().at(0);
    // Loading logs calls of its own; dropping them leaves only those the test causes.
    DeckLinkStandIn::clearCalls();
}

std::string BmdDeviceFixture::open(const Strings& args)
{
    ZolTest::CapturedOutput output;
    m_device->open(args);
    return output.text();
}

std::string BmdDeviceFixture::refusal(const Strings& args)
{
    ZolTest::CapturedOutput output;
    try
    {
        m_device->open(args);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    // Records the failure without leaving, since an ASSERT cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "open succeeded";
    return "";
}

void BmdDeviceFixture::TearDown()
{
    // Unload first: the base class then expects no DeckLink object alive.
    m_plugin.reset();
    BmdFixture::TearDown();
}

size_t BmdDeviceFixture::liveFrames()
{
    return static_cast<size_t>(DeckLinkStandIn::liveObjects("IDeckLinkMutableVideoFrame"));
}

size_t BmdDeviceFixture::indexOf(const ZolApp::VideoDevice* device, const std::string& description)
{
    for (size_t i = 0; i < device->numDataFormats(); ++i)
        if (device->dataFormatAtIndex(i).description == description) return i;
    return device->numDataFormats();
}
