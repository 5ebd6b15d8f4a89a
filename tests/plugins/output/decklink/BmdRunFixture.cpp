#include "BmdRunFixture.h"

#include <ZolTest/CapturedOutput.h>

#include <chrono>
#include <thread>

void BmdRun::TearDown()
{
    // Null when nothing was loaded or when the test dropped the plug-in itself.
    if (m_device && m_device->isOpen())
    {
        m_device->unbind();
        m_device->close();
    }
    // m_device belongs to the plug-in, so the plug-in goes only after the device is closed.
    m_frames.clear();
    m_host.reset();
    m_plugin.reset();
    BmdFixture::TearDown();
}

void BmdRun::load(const std::vector<DeckLinkStandIn::BoardScript>& boards)
{
    DeckLinkStandIn::setBoards(boards);
    m_plugin = std::make_unique<ZolTest::PluginLoader>("BmdOutput", 0);
    ASSERT_NE(m_plugin->object<ZolApp::VideoModule>(), nullptr);
    // Every output device is a bindable one.
    m_device = static_cast<ZolGLF::GLBindableVideoDevice*>(m_plugin->object<ZolApp::VideoModule>()->devices().at(0));
}

DeckLinkStandIn::BoardScript BmdRun::heldBoard(long width, long height)
{
    DeckLinkStandIn::BoardScript script = board("Board");
    // Rates are time scale over frame duration: 50000 / 1000 is 50 Hz, 60000 / 1001 is 59.94 Hz.
    script.displayModes = {{0x68703530, width, height, 1000, 50000}, {0x68703539, width, height, 1001, 60000}};
    script.holdPlayback = true;
    return script;
}

size_t BmdRun::dataFormat(const std::string& description) const
{
    for (size_t i = 0; i < m_device->numDataFormats(); ++i)
        if (m_device->dataFormatAtIndex(i).description == description) return i;
    // Not fatal: the test fails but runs on with format 0.
    ADD_FAILURE() << "no data format " << description;
    return 0;
}

void BmdRun::start(const std::vector<std::string>& args)
{
    {
        ZolTest::CapturedOutput quiet;
        m_device->open(args);
    }
    m_host = std::make_unique<ZolTest::HostGLDevice>(m_device->width(), m_device->height());
    m_device->bind(m_host.get());
    // Drops the calls made by opening and binding, so tests count only what follows.
    DeckLinkStandIn::clearCalls();
}

const ZolGLF::GLFBO* BmdRun::newFrame(GLenum internalFormat)
{
    m_frames.push_back(std::make_unique<ZolGLF::GLFBO>(m_device->width(), m_device->height(), internalFormat));
    m_frames.back()->newColorRenderBuffer();
    m_frames.back()->check();
    return m_frames.back().get();
}

void BmdRun::preroll(const ZolGLF::GLFBO* fbo)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(m_device->readyForTransfer()) << i;
        m_device->transfer(fbo);
    }
    EXPECT_TRUE(waitForCalls("IDeckLinkOutput::StartScheduledPlayback(0,100,1.000000) [driver thread]", 1));
}

size_t BmdRun::callCount(const std::string& call)
{
    size_t count = 0;
    for (const std::string& made : DeckLinkStandIn::calls()) count += made == call;
    return count;
}

bool BmdRun::waitForCalls(const std::string& call, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (callCount(call) < count)
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<long> BmdRun::scheduledTimes()
{
    const std::string prefix = "IDeckLinkOutput::ScheduleVideoFrame(";
    std::vector<long> times;
    // stol stops at the first comma, so "3000,1000,50000)" gives 3000.
    for (const std::string& call : DeckLinkStandIn::calls())
        if (call.rfind(prefix, 0) == 0) times.push_back(std::stol(call.substr(prefix.size())));
    return times;
}
