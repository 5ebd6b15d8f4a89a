// The module as the host makes it: modes, boards found, names and reopening.
#include "AjaBoards.h"

#include <gtest/gtest.h>

using namespace AjaTest;

TEST(AjaModule, ModesOtherThanNormalAndControlPanelGiveNullWithoutScanning)
{
    for (const int mode : {2, -1})
    {
        SCOPED_TRACE(mode);
        // A board is present, so a null module is due to the mode, and the scan count of 0 shows
        // that the mode is checked before any search for boards.
        const LoadedAja aja({board("Kona A", 1)}, mode);
        EXPECT_EQ(aja.module(), nullptr);
        EXPECT_EQ(NTV2Script::scanCalls(), 0u);
    }
}

TEST(AjaModule, NoBoardGivesNull)
{
    // Both accepted modes are tried, since the control panel needs a board just as normal output
    // does.
    for (const int mode : {0, 1})
    {
        const LoadedAja aja({}, mode);
        EXPECT_EQ(aja.module(), nullptr);
    }
}

TEST(AjaModule, OneDevicePerBoardInScanOrder)
{
    const LoadedAja aja({board("Kona A", 1), board("Kona B", 2)}, 0);
    ASSERT_NE(aja.module(), nullptr);
    ASSERT_EQ(aja.module()->devices().size(), 2u);
    EXPECT_EQ(aja.device(0)->name(), "Kona A");
    EXPECT_EQ(aja.device(1)->name(), "Kona B");
    EXPECT_EQ(aja.module()->name(), "AJA");
    EXPECT_EQ(aja.module()->SDKIdentifier(), "AJA NTV2 SDK Version 17.1.0");
    EXPECT_EQ(aja.module()->SDKInfo(), "");
}

TEST(AjaModule, ControlPanelModeNamesItself)
{
    const LoadedAja aja({board("Kona A", 1)}, 1);
    ASSERT_NE(aja.module(), nullptr);
    EXPECT_EQ(aja.module()->name(), "AJA (Control Panel)");
}

TEST(AjaModule, CloseThenOpenMakesFreshDevices)
{
    const LoadedAja aja({board("Kona A", 1)}, 0);
    ZolApp::VideoModule* module = aja.module();
    // Closing empties the device list but leaves the module usable, so the same pointer can be
    // opened again. Device pointers taken before the close must not be used after it.
    module->close();
    EXPECT_FALSE(module->isOpen());
    EXPECT_TRUE(module->devices().empty());
    module->open();
    ASSERT_EQ(module->devices().size(), 1u);
    EXPECT_EQ(module->devices()[0]->name(), "Kona A");
}

TEST(AjaModule, DestroyIgnoresNull)
{
    const LoadedAja aja({board("Kona A", 1)}, 0);
    // There is nothing to compare: the test passes if the call returns.
    aja.plugin->destroy(nullptr);
}

// The leak checker at exit sees the first board's device if it is not deleted.
TEST(AjaModule, ThrowingDeviceConstructorLeavesNothing)
{
    // The failing board comes second, so a device for Kona A already exists when the constructor
    // throws.
    NTV2Script::Board failing = board("Kona B", 2);
    failing.throwsWhenOpened = true;
    const LoadedAja aja({board("Kona A", 1), failing}, 0);
    // The exception does not escape from loading; it shows up as a null module.
    EXPECT_EQ(aja.module(), nullptr);
}
