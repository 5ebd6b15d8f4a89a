// Scripted boards keep what they are told and log every call.
#include <ntv2/ScriptedBoards.h>

#include <gtest/gtest.h>

// Installs boards with setBoards, drives them through the card and scanner classes and then reads
// back results, state and the log of calls. A board's index is its place in the installed list, so
// a test has to install its boards before it makes a card.
TEST(AjaScriptedBoard, ScannerOpeningAndOwnership)
{
    NTV2Script::Board dead;
    dead.name = "Dead";
    dead.opens = false;
    NTV2Script::Board held;
    held.name = "Held";
    held.ownerCode = 7;
    held.ownerProcess = 1;
    NTV2Script::setBoards({dead, held});

    CNTV2Card card;
    EXPECT_TRUE(CNTV2DeviceScanner::GetDeviceAtIndex(1, card));
    EXPECT_EQ(card.GetDisplayName(), "Held");
    EXPECT_FALSE(CNTV2DeviceScanner::GetDeviceAtIndex(2, card));
    // Both lookups count, the failed one past the end too.
    EXPECT_EQ(NTV2Script::scanCalls(), 2u);

    EXPECT_FALSE(CNTV2Card(0).IsOpen());
    CNTV2Card second(1);
    // The board is held by code 7 and process 1, so another pair is refused. The refused call is
    // logged as well.
    EXPECT_FALSE(second.AcquireStreamForApplication(9, 2));
    EXPECT_TRUE(second.AcquireStreamForApplication(7, 1));
    EXPECT_EQ(NTV2Script::callsNamed(1, "AcquireStreamForApplication"),
              (std::vector<std::string>{"AcquireStreamForApplication(9, 2)", "AcquireStreamForApplication(7, 1)"}));
}

TEST(AjaScriptedBoard, KeepsStateAndForcesResults)
{
    NTV2Script::Board board;
    // Makes this one call return false whatever its arguments; it still reaches the log.
    board.forced["SetAudioRate"] = false;
    NTV2Script::setBoards({board});
    CNTV2Card card(0);
    EXPECT_TRUE(card.SetEveryFrameServices(NTV2_OEM_TASKS));
    // Starts from a different mode, so the check below passes only if the getter writes to it.
    NTV2EveryFrameTaskMode mode = NTV2_DISABLE_TASKS;
    EXPECT_TRUE(card.GetEveryFrameServices(mode));
    EXPECT_EQ(mode, NTV2_OEM_TASKS);
    EXPECT_TRUE(card.AutoCirculateInitForOutput(NTV2_CHANNEL2, 4, NTV2_AUDIOSYSTEM_INVALID, 0, 1, 4, 7));
    AUTOCIRCULATE_STATUS status;
    EXPECT_TRUE(card.AutoCirculateGetStatus(NTV2_CHANNEL2, status));
    EXPECT_EQ(status.acState, NTV2_AUTOCIRCULATE_INIT);
    EXPECT_FALSE(card.SetAudioRate(NTV2_AUDIO_96K, NTV2AudioSystem(0)));
    EXPECT_EQ(NTV2Script::board(0).log.back(), "SetAudioRate(1, 0)");
}
