// Output plug-ins as the host loads them: entry points, modes, and an event
// clock of their own in each plug-in.
#include <ZolApp/VideoDevice.h>
#include <ZolApp/VideoModule.h>
#include <ZolTest/PluginLoader.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const std::string pluginDir = CLOCK_PLUGIN_DIR;

double stamp(const ZolTest::PluginLoader& plugin)
{
    const ZolApp::Event event;
    plugin.object<ZolApp::VideoModule>()->devices().at(0)->sendEvent(event);
    return event.eventTime;
}

} // namespace

TEST(OutputPlugin, ModesOfTheEntryPoint)
{
    const ZolTest::PluginLoader normal(pluginDir + "/out_clock_a.so", 0);
    const auto* module = normal.object<ZolApp::VideoModule>();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->name(), "Clock Module");
    ASSERT_EQ(module->devices().size(), 1u);
    EXPECT_EQ(module->devices()[0]->humanReadableID(ZolApp::VideoDevice::DeviceID), "Clock Module/Clock Device");

    const ZolTest::PluginLoader other(pluginDir + "/out_clock_a.so", 1);
    EXPECT_EQ(other.object<ZolApp::VideoModule>(), nullptr);
}

TEST(OutputPlugin, EachPluginHasItsOwnEventClock)
{
    const ZolTest::PluginLoader a(pluginDir + "/out_clock_a.so", 0);
    const double first = stamp(a); // starts a's clock
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const ZolTest::PluginLoader b(pluginDir + "/out_clock_b.so", 0);
    const double fromB = stamp(b); // b's clock starts only now
    const double fromA = stamp(a);
    EXPECT_GE(fromA - first, 0.06);
    EXPECT_LT(fromB, 0.05);
}
