// The skipped-frame report XQ_DETECT_SKIPPED_FRAMES turns on when the plug-in
// is loaded: a gap of more than two frame periods between transfers, once
// more than five frames are scheduled.
#include "BmdRunFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/ScopedEnv.h>

#include <chrono>
#include <thread>

namespace {

// Plays six frames (the preroll and three completions), then transfers after
// a short and after a long gap; returns what those two transfers printed.
std::string lateTransfers(ZolGLF::GLBindableVideoDevice* device, const ZolGLF::GLFBO* fbo)
{
    for (int period = 0; period < 3; ++period)
    {
        EXPECT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
        EXPECT_TRUE(device->readyForTransfer());
        device->transfer(fbo);
    }
    ZolTest::CapturedOutput output;
    device->transfer(fbo);
    // Two periods at 50 Hz are 40 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    device->transfer(fbo);
    return output.text();
}

} // namespace

TEST_F(BmdRun, SkippedFrameReportedWhenAsked)
{
    ZolTest::ScopedEnv detect("XQ_DETECT_SKIPPED_FRAMES", "1");
    load({heldBoard(64, 4)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    preroll(fbo);
    const std::string printed = lateTransfers(m_device, fbo);
    EXPECT_EQ(printed.rfind("WARNING: Skipped Frame - secondsSinceLastReadyFrame=0.", 0), 0u) << printed;
    EXPECT_NE(printed.find(" - Frame Rate=50\n"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST_F(BmdRun, SkippedFrameNotReportedByDefault)
{
    ZolTest::ScopedEnv detect("XQ_DETECT_SKIPPED_FRAMES", "false");
    load({heldBoard(64, 4)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    preroll(fbo);
    EXPECT_EQ(lateTransfers(m_device, fbo), "");
}
