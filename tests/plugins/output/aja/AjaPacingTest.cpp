// Pacing between the host, the transfer thread and the board: the preroll,
// willBlockOnTransfer, hardware pause, and what each read-back method does
// with a slot the board has not taken yet.
#include "AjaFramePath.h"

#include <ZolTest/TempDir.h>

#include <future>

#include <unistd.h>

using namespace AjaTest;

namespace {

const char* const video720 = "720p 60Hz";
const char* const rgba = "8 Bit 3G RGBA";

// Gives the board one interrupt, then time for the transfer thread to see it.
void stepAndSettle()
{
    NTV2Script::stepClock(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

struct HeldClock
{
    HeldClock() { NTV2Script::holdClock(true); }
    ~HeldClock()
    {
        NTV2Script::holdClock(false);
        NTV2Script::setClockSpeed(1.0);
    }
};

} // namespace

TEST(AjaPacing, AutoCirculateStartsAfterThePreroll)
{
    const HeldClock held;
    FramePath path(video720, rgba, {"--method=basic"});
    path.bind();
    path.device->transfer(path.tagged(1));
    path.device->transfer(path.tagged(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(callCount("AutoCirculateStart"), 0u);
    EXPECT_EQ(callCount("AutoCirculateTransfer"), 0u);
    EXPECT_EQ(boardState(), NTV2_AUTOCIRCULATE_INIT);

    path.device->transfer(path.tagged(3));
    ASSERT_TRUE(eventually([] { return callCount("AutoCirculateStart") == 1; }));
    ASSERT_TRUE(eventually([] { return framesTaken() == 3; }));
    // Starting: the host need not wait.
    EXPECT_FALSE(path.device->willBlockOnTransfer());
    path.device->unbind();
}

TEST(AjaPacing, BasicReadBackOverwritesAFrameTheBoardHasNotTaken)
{
    const HeldClock held;
    FramePath path(video720, rgba, {"--method=basic"});
    path.bind();
    for (int tag = 10; tag <= 12; ++tag) path.device->transfer(path.tagged(tag));
    ASSERT_TRUE(eventually([] { return framesTaken() == 3; }));
    stepAndSettle();
    ASSERT_EQ(boardState(), NTV2_AUTOCIRCULATE_RUNNING);
    // The board holds three frames, a full ring's worth: nothing more is sent.
    for (int tag = 13; tag <= 16; ++tag) path.device->transfer(path.tagged(tag));
    EXPECT_TRUE(path.device->willBlockOnTransfer());
    path.device->transfer(path.tagged(17)); // over 13, never sent
    NTV2Script::setClockSpeed(20.0);
    NTV2Script::holdClock(false);
    ASSERT_TRUE(eventually([] { return playedFrames().size() >= 7; }));
    path.device->unbind();
    EXPECT_EQ(playedTags(), (std::vector<int>{10, 11, 12, 17, 14, 15, 16}));
}

TEST(AjaPacing, PixelBufferReadBackWaitsForTheBoardToTakeTheSlot)
{
    const HeldClock held;
    FramePath path(video720, rgba, {"--method=ipbo"});
    path.bind();
    for (int tag = 20; tag <= 22; ++tag) path.device->transfer(path.tagged(tag));
    ASSERT_TRUE(eventually([] { return framesTaken() == 2; }));
    stepAndSettle();
    // The board fills up and, with the clock held, takes nothing more: the
    // host fills the ring until the next slot still holds an unsent frame.
    // Each check waits for the thread to settle: a slot it is sending at that
    // moment would also make the host wait, but only briefly.
    const auto settledWillBlock = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return path.device->willBlockOnTransfer();
    };
    int tag = 23;
    for (; tag < 32 && !settledWillBlock(); ++tag) path.device->transfer(path.tagged(tag));
    ASSERT_TRUE(path.device->willBlockOnTransfer());

    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        NTV2Script::setClockSpeed(20.0);
        NTV2Script::holdClock(false);
    });
    const auto before = std::chrono::steady_clock::now();
    path.device->transfer(path.tagged(tag));
    const auto waited = std::chrono::steady_clock::now() - before;
    release.join();
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    // One more call collects the frame read last.
    path.device->transfer(path.tagged(tag + 1));
    std::vector<int> expected;
    for (int k = 20; k <= tag; ++k) expected.push_back(k);
    ASSERT_TRUE(eventually([&] { return playedFrames().size() >= expected.size(); }));
    path.device->unbind();
    EXPECT_EQ(playedTags(), expected);
}

TEST(AjaPacing, HardwarePauseOnlyWithARingOfThreeOrMore)
{
    const HeldClock held;
    for (const char* ring : {"4", "2"})
    {
        SCOPED_TRACE(std::string("ring ") + ring);
        FramePath path(video720, rgba, {"--method=basic", "--enable-hardware-pause", "--ring-buffer-size", ring});
        path.bind();
        const size_t preroll = size_t(std::atoi(ring) - 1);
        for (size_t tag = 0; tag < preroll; ++tag) path.device->transfer(path.tagged(int(tag)));
        ASSERT_TRUE(eventually([&] { return framesTaken() == preroll; }));
        // Running, then everything played: the board is dry.
        for (size_t k = 0; k <= preroll; ++k) stepAndSettle();
        ASSERT_EQ(playedFrames().size(), preroll);
        if (preroll == 3)
        {
            ASSERT_TRUE(eventually([] { return boardState() == NTV2_AUTOCIRCULATE_PAUSED; }));
            EXPECT_FALSE(path.device->willBlockOnTransfer());
            // Paused, the board keeps what it is sent and resumes once it holds a ring's worth.
            for (size_t k = 1; k <= 3; ++k)
            {
                EXPECT_EQ(callCount("AutoCirculateResume"), 0u);
                path.device->transfer(path.tagged(int(10 + k)));
                ASSERT_TRUE(eventually([&] { return framesTaken() == preroll + k; }));
            }
            ASSERT_TRUE(eventually([] { return callCount("AutoCirculateResume") == 1; }));
            EXPECT_EQ(boardState(), NTV2_AUTOCIRCULATE_RUNNING);
        }
        else
        {
            stepAndSettle();
            EXPECT_EQ(callCount("AutoCirculatePause"), 0u);
            EXPECT_EQ(boardState(), NTV2_AUTOCIRCULATE_RUNNING);
        }
        path.device->unbind();
    }
}

TEST(AjaPacing, ARingOfOneSlotKeepsPlaying)
{
    NTV2Script::setClockSpeed(20.0);
    FramePath path(video720, rgba, {"--method=basic", "--ring-buffer-size=1"});
    path.bind();
    for (int tag = 1; tag <= 5; ++tag)
    {
        path.device->transfer(path.tagged(tag));
        ASSERT_TRUE(eventually([&] { return playedFrames().size() == size_t(tag); })) << "frame " << tag;
    }
    path.device->unbind();
    EXPECT_EQ(playedTags(), (std::vector<int>{1, 2, 3, 4, 5}));
    NTV2Script::setClockSpeed(1.0);
}

TEST(AjaPacing, ADeviceNotOpenIgnoresTransfers)
{
    FramePath path(video720, rgba, {});
    path.device->close();
    const size_t logged = NTV2Script::board(0).log.size();
    path.bind();
    path.device->transfer(path.tagged(1));
    path.device->transfer2(path.tagged(2), path.tagged(3));
    EXPECT_EQ(path.device->outputTime(), 0.0);
    EXPECT_EQ(path.device->nextFrame(), 0u);
    EXPECT_FALSE(path.device->willBlockOnTransfer());
    path.device->unbind();
    EXPECT_EQ(NTV2Script::board(0).log.size(), logged);
}

TEST(AjaPacing, UnbindWhileTheThreadWaitsOnAPendingReadBackStopsBothChannels)
{
    NTV2Script::setClockSpeed(20.0);
    FramePath path(video720, "Stereo Dual 10 Bit 3G RGB", {"--method=ppbo"});
    ASSERT_TRUE(path.device->isStereo());
    path.bind();
    for (int k = 0; k < 3; ++k) path.device->transfer2(path.newFrame(), path.newFrame());
    // Two frames sent; the third is still being read back and the thread waits for it.
    ASSERT_TRUE(eventually([] { return framesTaken(0) == 2 && framesTaken(1) == 2; }));
    const size_t stopsBefore = callCount("AutoCirculateStop");
    ZolGLF::GLFBO* pending = path.newFrame();
    path.device->transfer2(pending, path.newFrame());
    path.device->unbind();
    // The object whose read-back never completed is the host's again.
    auto released = std::async(std::launch::async, [&] { pending->waitForExternalReadback(); });
    EXPECT_EQ(released.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    const std::vector<std::string> stops = NTV2Script::callsNamed(0, "AutoCirculateStop");
    ASSERT_GE(stops.size(), stopsBefore + 2);
    EXPECT_NE(std::find(stops.begin() + long(stopsBefore), stops.end(), "AutoCirculateStop(0, 0)"), stops.end());
    EXPECT_NE(std::find(stops.begin() + long(stopsBefore), stops.end(), "AutoCirculateStop(1, 0)"), stops.end());
    EXPECT_EQ(boardState(0), NTV2_AUTOCIRCULATE_DISABLED);
    EXPECT_EQ(boardState(1), NTV2_AUTOCIRCULATE_DISABLED);
    NTV2Script::setClockSpeed(1.0);
}

TEST(AjaPacing, AFrameThatCannotBeReadBackEndsTheThreadAndLaterTransfersDoNotHang)
{
    NTV2Script::setClockSpeed(20.0);
    FramePath path(video720, rgba, {"--method=ppbo"});
    path.bind();
    // The first slot's pixel buffer is the lowest buffer name; mapped here, the
    // device cannot map it to collect its frame.
    GLuint first = 1;
    while (!glIsBuffer(first)) ++first;
    path.device->transfer(path.tagged(1));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, first);
    ASSERT_NE(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY), nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);

    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const size_t stops = callCount("AutoCirculateStop");
    for (int tag = 2; tag <= 4; ++tag) path.device->transfer(path.tagged(tag));
    // The thread meets the slot without a frame and ends.
    ASSERT_TRUE(eventually([&] { return callCount("AutoCirculateStop") > stops; }));
    // Nothing takes the slots now: a pixel-buffer transfer into a full one gives up.
    for (int tag = 5; tag <= 10; ++tag) path.device->transfer(path.tagged(tag));
    const std::string printed = errors.text();
    EXPECT_NE(printed.find("ERROR: not mapped\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("ERROR: t.acVideoBuffer is "), std::string::npos) << printed;
    EXPECT_NE(printed.find("ERROR: AJA transfer thread has stopped; frame not sent\n"), std::string::npos) << printed;
    path.device->unbind();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, first);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    NTV2Script::setClockSpeed(1.0);
}
