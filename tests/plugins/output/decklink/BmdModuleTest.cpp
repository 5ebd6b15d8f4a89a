// The DeckLink module as the host loads it: which boards become devices, the
// profile switch at load, and what a failing board leaves behind.
#include "BmdFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>

#include <algorithm>
#include <chrono>

namespace {

using ZolTest::CapturedOutput;
using ZolTest::PluginLoader;
using Strings = std::vector<std::string>;

// Looks for the whole logged text, arguments included, so a call such as SetCallback(null) has to
// be written out in full.
bool called(const std::string& call)
{
    const Strings calls = DeckLinkStandIn::calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST_F(BmdFixture, OnlyModeZeroMakesAModuleAndOtherModesAskNothing)
{
    DeckLinkStandIn::setBoards({board("Board")});
    {
        // The block unloads this plug-in before the one with mode 0 is loaded.
        PluginLoader plugin("BmdOutput", 1);
        EXPECT_EQ(plugin.object<ZolApp::VideoModule>(), nullptr);
        // The log was cleared by the fixture, so an empty one shows that mode 1 never reached the
        // driver.
        EXPECT_TRUE(DeckLinkStandIn::calls().empty());
    }
    PluginLoader plugin("BmdOutput", 0);
    auto* module = plugin.object<ZolApp::VideoModule>();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->name(), "BlackMagic");
    EXPECT_EQ(module->SDKIdentifier(), "DeckLink SDK Version 15.2");
    EXPECT_EQ(module->SDKInfo(), "");
}

TEST_F(BmdFixture, NoFrameworkNoModule)
{
    ZolTest::TempDir empty;
    // Replaces the root that the fixture set with an empty directory, so the framework is not
    // found although a board is scripted.
    ZolTest::ScopedEnv elsewhere("COREFOUNDATION_STANDIN_ROOT", empty.path().c_str());
    DeckLinkStandIn::setBoards({board("Board")});
    // Capturing starts before the load, since the message is printed while the plug-in loads.
    CapturedOutput errors(CapturedOutput::StandardError);
    PluginLoader plugin("BmdOutput", 0);
    EXPECT_EQ(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_NE(errors.text().find("ERROR: Decklink driver failed to initialize or is not installed"),
              std::string::npos);
}

TEST_F(BmdFixture, DevicesForOutputBoardsWithAMode)
{
    // Two ways to be passed over without ending the listing: one board has no output at all, the
    // other has one but refuses each mode. Both sit between the good boards, so the second good
    // one shows that the listing went on.
    DeckLinkStandIn::BoardScript inputOnly = board("Input");
    inputOnly.hasOutput = false;
    DeckLinkStandIn::BoardScript modeless = board("Modeless");
    modeless.supports = [](BMDDisplayMode, BMDPixelFormat, BMDSupportedVideoModeFlags) { return false; };
    DeckLinkStandIn::setBoards({board("First"), inputOnly, modeless, board("Second")});
    {
        PluginLoader plugin("BmdOutput", 0);
        auto* module = plugin.object<ZolApp::VideoModule>();
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(deviceNames(module), (Strings{"First", "Second"}));
        // The module is already open after loading, so this further open() must not list the
        // boards a second time.
        EXPECT_TRUE(module->isOpen());
        module->open();
        EXPECT_EQ(module->devices().size(), 2u);
        module->close();
        EXPECT_FALSE(module->isOpen());
        // Counted while the plug-in is still loaded, so it is close() that has to release the
        // objects, not the unloading.
        EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
    }
}

TEST_F(BmdFixture, NoUsableBoardNoModule)
{
    DeckLinkStandIn::BoardScript inputOnly = board("Input");
    inputOnly.hasOutput = false;
    // The one board has no output, which leaves no device; the load then reports that no boards
    // were found and makes no module.
    DeckLinkStandIn::setBoards({inputOnly});
    CapturedOutput errors(CapturedOutput::StandardError);
    PluginLoader plugin("BmdOutput", 0);
    EXPECT_EQ(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_NE(errors.text().find("ERROR: Black Magic: no boards found"), std::string::npos);
}

// A board that cannot be listed ends the listing; the boards, devices and
// iterator made so far are all released.
TEST_F(BmdFixture, FailingBoardReleasesEverythingMadeSoFar)
{
    struct Case
    {
        const char* what;
        DeckLinkStandIn::BoardScript failing;
        const char* message;
    };
    DeckLinkStandIn::BoardScript noConfiguration = board("No Configuration");
    noConfiguration.hasConfiguration = false;
    DeckLinkStandIn::BoardScript unreadableName = board("Unreadable");
    unreadableName.forcedResults["IDeckLink::GetDisplayName"] = E_FAIL;
    // Names of 256 and 300 bytes are both refused; the next test shows that 255 is still accepted.
    // A missing configuration interface has a message of its own, with the error code in it.
    const Case cases[] = {
        {"no configuration", noConfiguration,
         "ERROR: Could not get the IDeckLinkConfiguration interface (error 0x80000004)\n"},
        {"unreadable name", unreadableName, "ERROR: Cannot get DeckLink device name\n"},
        {"name too long", board(std::string(300, 'n')), "ERROR: Cannot get DeckLink device name\n"},
        {"name one byte too long", board(std::string(256, 'n')), "ERROR: Cannot get DeckLink device name\n"},
    };
    for (const Case& c : cases)
    {
        // The good board comes first so that there is something to release when the second one
        // fails. The third would add a device if the listing went on.
        DeckLinkStandIn::setBoards({board("Good"), c.failing, board("Never Reached")});
        CapturedOutput errors(CapturedOutput::StandardError);
        {
            // The inner block unloads the plug-in before live objects are counted, while the
            // capture outside it stays readable.
            PluginLoader plugin("BmdOutput", 0);
            EXPECT_EQ(plugin.object<ZolApp::VideoModule>(), nullptr) << c.what;
        }
        // Compares the full text, so one failing board must give exactly one message.
        EXPECT_EQ(errors.text(), c.message) << c.what;
        EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0) << c.what;
    }
}

TEST_F(BmdFixture, LongestNameThatFitsIsKept)
{
    // The longest name accepted, one byte below the shortest one refused above.
    DeckLinkStandIn::setBoards({board(std::string(255, 'n'))});
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_EQ(deviceNames(plugin.object<ZolApp::VideoModule>()), Strings{std::string(255, 'n')});
}

// A wrong profile name costs only the switch: the error is printed and the module still lists its
// board.
TEST_F(BmdFixture, UnknownProfileIsReportedAndBoardsStillListed)
{
    ZolTest::ScopedEnv profile("ZOL_BLACKMAGIC_PROFILE", "bmdProfileEightSubDevices");
    DeckLinkStandIn::setBoards({board("Board")});
    CapturedOutput errors(CapturedOutput::StandardError);
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_EQ(errors.text(), "ERROR: Unrecognized Blackmagic DeckLink device profile: bmdProfileEightSubDevices\n");
    EXPECT_EQ(deviceNames(plugin.object<ZolApp::VideoModule>()), Strings{"Board"});
}

TEST_F(BmdFixture, ActiveProfileIsLeftAsItIs)
{
    // The scripted board starts in this profile, so there is nothing to switch and the load only
    // says so.
    ZolTest::ScopedEnv profile("ZOL_BLACKMAGIC_PROFILE", "bmdProfileOneSubDeviceHalfDuplex");
    DeckLinkStandIn::setBoards({board("Board")});
    CapturedOutput output;
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_EQ(output.text(), "INFO: DeckLink device profile was already activated: bmdProfileOneSubDeviceHalfDuplex\n");
    EXPECT_FALSE(called("IDeckLinkProfileManager::SetCallback"));
    EXPECT_FALSE(called("IDeckLinkProfile::SetActive"));
}

TEST_F(BmdFixture, ProfileConfirmedByTheDriverIsActivated)
{
    ZolTest::ScopedEnv profile("ZOL_BLACKMAGIC_PROFILE", "bmdProfileTwoSubDevicesHalfDuplex");
    DeckLinkStandIn::BoardScript script = board("Board");
    // The driver confirms the switch 0.1 seconds late, so the load has to wait for the
    // confirmation before it reports success.
    script.activationDelay = 0.1;
    DeckLinkStandIn::setBoards({script});
    CapturedOutput output;
    PluginLoader plugin("BmdOutput", 0);
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_EQ(output.text(), "INFO: DeckLink device profile activated: bmdProfileTwoSubDevicesHalfDuplex\n");
    EXPECT_EQ(DeckLinkStandIn::activeProfile(0), bmdProfileTwoSubDevicesHalfDuplex);
    // The callback is taken back once the wait is over, so the driver keeps no pointer to an
    // object that is going away.
    EXPECT_TRUE(called("IDeckLinkProfileManager::SetCallback(null)"));
}

TEST_F(BmdFixture, UnconfirmedProfileTimesOutAfterFiveSeconds)
{
    ZolTest::ScopedEnv profile("ZOL_BLACKMAGIC_PROFILE", "bmdProfileFourSubDevicesHalfDuplex");
    DeckLinkStandIn::BoardScript script = board("Board");
    // A negative delay stands for a driver that does not confirm, which makes the load run into
    // its time limit.
    script.activationDelay = -1;
    DeckLinkStandIn::setBoards({script});
    CapturedOutput errors(CapturedOutput::StandardError);
    // Taken before the load, because the wait happens inside it. Only the lower bound of five
    // seconds is checked, so a slow machine does not fail the test.
    const auto started = std::chrono::steady_clock::now();
    PluginLoader plugin("BmdOutput", 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_NE(plugin.object<ZolApp::VideoModule>(), nullptr);
    EXPECT_EQ(errors.text(), "ERROR: Timed out waiting for the new profile bmdProfileFourSubDevicesHalfDuplex to be "
                             "activated. Another application may be delaying the profile change.\n");
    // The callback must be removed after a timeout too, not just after a confirmed switch.
    EXPECT_TRUE(called("IDeckLinkProfileManager::SetCallback(null)"));
    // The board stays in the profile it started with, and it is still listed: a timeout does not
    // cost the module.
    EXPECT_EQ(DeckLinkStandIn::activeProfile(0), bmdProfileOneSubDeviceHalfDuplex);
    EXPECT_EQ(deviceNames(plugin.object<ZolApp::VideoModule>()), Strings{"Board"});
}

} // namespace
