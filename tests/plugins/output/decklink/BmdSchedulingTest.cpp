// Frames on the board's timeline: three preroll frames from the host's own
// transfers, then one more frame for every frame the board completes, at
// consecutive frame slots; the driver's callbacks and closing while they run.
#include "BmdRunFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/ScopedEnv.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using ZolTest::CapturedOutput;
using Strings = std::vector<std::string>;

std::vector<long> slots(size_t count)
{
    std::vector<long> times;
    for (size_t k = 0; k < count; ++k) times.push_back(long(k) * 1000);
    return times;
}

} // namespace

TEST_F(BmdRun, ThreePrerollFramesThenOnePerCompletion)
{
    load({heldBoard(64, 4)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(m_device->readyForTransfer()) << i;
        m_device->transfer(fbo);
    }
    EXPECT_EQ(scheduledTimes(), slots(3));
    EXPECT_EQ(callCount("IDeckLinkOutput::ScheduleVideoFrame(0,1000,50000)"), 1u);
    // The fourth is wanted too; its transfer starts the audio preroll, which
    // the driver answers by asking for audio, and playback starts from there.
    EXPECT_TRUE(m_device->readyForTransfer());
    m_device->transfer(fbo);
    EXPECT_EQ(callCount("IDeckLinkOutput::BeginAudioPreroll"), 1u);
    ASSERT_TRUE(waitForCalls("IDeckLinkOutput::StartScheduledPlayback(0,100,1.000000) [driver thread]", 1));
    EXPECT_EQ(scheduledTimes(), slots(3));
    EXPECT_FALSE(m_device->readyForTransfer());

    for (size_t period = 1; period <= 4; ++period)
    {
        ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
        EXPECT_EQ(scheduledTimes(), slots(3 + period));
        EXPECT_TRUE(m_device->readyForTransfer()) << period;
        EXPECT_FALSE(m_device->readyForTransfer()) << period;
        m_device->transfer(fbo);
    }
    // Completions schedule from the driver's thread.
    EXPECT_EQ(callCount("IDeckLinkOutput::ScheduleVideoFrame(3000,1000,50000) [driver thread]"), 1u);
    const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
    ASSERT_EQ(played.size(), 4u);
    for (size_t k = 0; k < played.size(); ++k)
    {
        EXPECT_EQ(played[k].displayTime, long(k) * 1000);
        EXPECT_EQ(played[k].result, uint32_t(bmdOutputFrameCompleted));
        EXPECT_EQ(played[k].flags, uint32_t(bmdFrameFlagFlipVertical));
    }
    m_device->unbind();
    m_device->close();
    // Frames still on the timeline are flushed or released; none is left.
    EXPECT_EQ(DeckLinkStandIn::liveObjects("IDeckLinkMutableVideoFrame"), 0);
}

TEST_F(BmdRun, LateAndDroppedCompletionsKeepItFlowing)
{
    DeckLinkStandIn::BoardScript script = heldBoard(64, 4);
    script.completionResults = {{0, bmdOutputFrameDisplayedLate}, {1, bmdOutputFrameDropped},
                                {2, bmdOutputFrameFlushed}};
    load({script});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    preroll(fbo);
    for (size_t period = 1; period <= 3; ++period)
    {
        ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
        EXPECT_EQ(scheduledTimes(), slots(3 + period));
        EXPECT_TRUE(m_device->readyForTransfer()) << period;
        m_device->transfer(fbo);
    }
    const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].result, uint32_t(bmdOutputFrameDisplayedLate));
    EXPECT_EQ(played[1].result, uint32_t(bmdOutputFrameDropped));
    EXPECT_TRUE(played[1].bytes.empty());
    EXPECT_EQ(played[2].result, uint32_t(bmdOutputFrameFlushed));
}

// Without new pictures the board's completions repeat the last one at the next slots.
TEST_F(BmdRun, FreeRunningPlaybackRepeatsThePictureAtConsecutiveSlots)
{
    DeckLinkStandIn::BoardScript script = heldBoard(64, 4);
    script.holdPlayback = false;
    script.playbackSpeed = 4.0;
    load({script});
    start();
    preroll(newFrame());
    ASSERT_TRUE(waitForCalls("IDeckLinkOutput::ScheduleVideoFrame(9000,1000,50000) [driver thread]", 1));
    const std::vector<long> times = scheduledTimes();
    EXPECT_EQ(std::vector<long>(times.begin(), times.begin() + 10), slots(10));
    EXPECT_TRUE(m_device->readyForTransfer());
}

TEST_F(BmdRun, TransferOnAClosedDeviceDoesNothing)
{
    load({heldBoard(64, 4)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    m_device->unbind();
    m_device->close();
    DeckLinkStandIn::clearCalls();
    m_device->transfer(fbo);
    m_device->transfer2(fbo, fbo);
    EXPECT_TRUE(DeckLinkStandIn::calls().empty());
    EXPECT_EQ(m_device->nextFrame(), 0u);
}

// A failing board call inside a callback is reported there; the driver goes on.
TEST_F(BmdRun, ThrowInsideACallbackIsReportedNotPassedOn)
{
    DeckLinkStandIn::BoardScript script = heldBoard(64, 4);
    script.forcedResults["IDeckLinkOutput::ScheduleAudioSamples"] = E_FAIL;
    load({script});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    preroll(fbo);
    std::vector<int16_t> samples(2 * 960, 7);
    m_device->transferAudio(samples.data(), 960);
    {
        CapturedOutput errors(CapturedOutput::StandardError);
        ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
        EXPECT_EQ(errors.text(), "ERROR: BlackMagic: ScheduledFrameCompleted: Failed to perform audio transfers.\n");
    }
    // The picture was placed before its audio failed and keeps its slot; the
    // next completions go on at the next slots.
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 2));
    EXPECT_EQ(scheduledTimes(), slots(6));
}

// Close stops playback and waits for a callback still in the board's hands
// before it frees the frames and audio blocks that callback uses.
TEST_F(BmdRun, CloseWaitsForTheCallbacksInFlight)
{
    DeckLinkStandIn::BoardScript script = heldBoard(64, 4);
    script.holdPlayback = false;
    script.playbackSpeed = 10.0;
    script.scheduleCallSeconds = 0.05;
    load({script});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    std::vector<int16_t> samples(2 * 960, 7);
    m_device->transferAudio(samples.data(), 960);
    preroll(fbo);
    ASSERT_TRUE(waitForCalls("IDeckLinkOutput::ScheduleVideoFrame(3000,1000,50000) [driver thread]", 1));
    m_device->unbind();
    m_device->close();
    // What the device asked of the board from the stop on (the driver reading
    // the frame it plays meanwhile left out).
    Strings afterStop;
    bool stopped = false;
    for (const std::string& call : DeckLinkStandIn::calls())
    {
        stopped = stopped || call == "IDeckLinkOutput::StopScheduledPlayback(0,0)";
        if (stopped && call.rfind("IDeckLinkMutableVideoFrame::", 0) != 0) afterStop.push_back(call);
    }
    EXPECT_EQ(afterStop, (Strings{"IDeckLinkOutput::StopScheduledPlayback(0,0)", "IDeckLinkOutput::DisableAudioOutput",
                                  "IDeckLinkOutput::DisableVideoOutput",
                                  "IDeckLinkOutput::SetScheduledFrameCompletionCallback(null)",
                                  "IDeckLinkOutput::SetAudioCallback(null)"}));
    EXPECT_EQ(DeckLinkStandIn::liveObjects("IDeckLinkMutableVideoFrame"), 0);
    m_plugin.reset();
    m_device = nullptr;
    EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
}

// Each device keeps its own last scheduled frame: the repeats of one board
// never count as new pictures because another board scheduled in between.
TEST_F(BmdRun, RepeatsAreJudgedPerDevice)
{
    load({heldBoard(64, 4), heldBoard(64, 4)});
    ZolGLF::GLBindableVideoDevice* devices[2] = {
        m_device, static_cast<ZolGLF::GLBindableVideoDevice*>(m_plugin->object<ZolApp::VideoModule>()->devices().at(1))};
    std::vector<int16_t> samples(2 * 960, 7);
    const ZolGLF::GLFBO* fbo = nullptr;
    for (ZolGLF::GLBindableVideoDevice* device : devices)
    {
        m_device = device;
        start();
        if (!fbo) fbo = newFrame();
        device->transferAudio(samples.data(), 960);
        preroll(fbo);
    }
    for (int period = 0; period < 4; ++period)
        for (size_t board = 0; board < 2; ++board) ASSERT_TRUE(DeckLinkStandIn::stepPlayback(board, 1));
    for (size_t board = 0; board < 2; ++board)
    {
        // Three preroll pictures and the fourth, then repeats without audio.
        EXPECT_EQ(DeckLinkStandIn::scheduledAudio(board).size(), 4u) << board;
        EXPECT_EQ(DeckLinkStandIn::playedFrames(board).size(), 4u) << board;
    }
    devices[1]->unbind();
    devices[1]->close();
    m_device = devices[0];
}

// Stereo pairs: the left frame of the pair whose right frame was filled last
// is scheduled, and the board plays both eyes, left picture in the left frame
// by either method (pixel buffers one pair late).
TEST_F(BmdRun, StereoPairsPlayBothEyes)
{
    load({heldBoard(8, 2)});
    const std::vector<uint8_t> left(8 * 2 * 4, 40), right(8 * 2 * 4, 200);
    for (const char* method : {"basic", "ipbo"})
    {
        SCOPED_TRACE(method);
        m_device->setDataFormat(dataFormat("Stereo 8 Bit RGBA"));
        start({"--method", method});
        ASSERT_TRUE(m_device->isStereo());
        const ZolGLF::GLFBO* fbos[2] = {newFrame(), newFrame()};
        const float leftColour[4] = {40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 40 / 255.0f};
        const float rightColour[4] = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 200 / 255.0f};
        ZolTest::clearRect(fbos[0], 0, 0, 8, 2, leftColour);
        ZolTest::clearRect(fbos[1], 0, 0, 8, 2, rightColour);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(m_device->readyForTransfer());
            m_device->transfer2(fbos[0], fbos[1]);
        }
        ASSERT_TRUE(waitForCalls("IDeckLinkOutput::StartScheduledPlayback(0,100,1.000000) [driver thread]", 1));
        ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 3));
        const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
        ASSERT_EQ(played.size(), 3u);
        const size_t first = std::string(method) == "ipbo" ? 1 : 0;
        for (size_t k = first; k < played.size(); ++k)
        {
            EXPECT_EQ(played[k].bytes, left) << k;
            EXPECT_EQ(played[k].rightEye, right) << k;
        }
        if (first == 1)
        {
            EXPECT_EQ(played[0].bytes, std::vector<uint8_t>(left.size(), 0));
            EXPECT_EQ(played[0].rightEye, std::vector<uint8_t>(right.size(), 0));
        }
        m_device->unbind();
        m_device->close();
    }
}

// HDR metadata given at open goes with every frame the board plays.
TEST_F(BmdRun, HdrMetadataOnEveryPlayedFrame)
{
    load({heldBoard(8, 2)});
    start({"--hdmi-hdr-metadata", "0.708,0.292,0.17,0.797,0.131,0.046,0.3127,0.329,0.005,1000,1000,400,2"});
    preroll(newFrame());
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 4));
    const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
    ASSERT_EQ(played.size(), 4u);
    for (const DeckLinkStandIn::PlayedFrame& frame : played)
    {
        EXPECT_EQ(frame.metadata.at(bmdDeckLinkFrameMetadataColorspace), double(bmdColorspaceRec2020));
        EXPECT_EQ(frame.metadata.at(bmdDeckLinkFrameMetadataHDRDisplayPrimariesRedX), 0.708);
        EXPECT_EQ(frame.metadata.at(bmdDeckLinkFrameMetadataHDRMaximumFrameAverageLightLevel), 400.0);
        EXPECT_EQ(frame.metadata.at(bmdDeckLinkFrameMetadataHDRElectroOpticalTransferFunc), 2.0);
    }
}
