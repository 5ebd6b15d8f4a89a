// Stereo at open: the ring's frames in pairs, each left frame answering its
// 3D extension with the pair's right frame, and nothing kept after close.
#include "BmdDeviceFixture.h"

#include <algorithm>

namespace {

class BmdStereo : public BmdDeviceFixture
{
  protected:
    static long providersSet()
    {
        const Strings calls = DeckLinkStandIn::calls();
        // Counts since the last clearCalls(), whichever frame was asked.
        return std::count(calls.begin(), calls.end(), "IDeckLinkMutableVideoFrame::SetInterfaceProvider");
    }
    // Gives back the one reference per frame that came with liveVideoFrames().
    static void release(const std::vector<IDeckLinkMutableVideoFrame*>& frames)
    {
        for (IDeckLinkMutableVideoFrame* frame : frames) frame->Release();
    }
};

// The right eye a frame's 3D extension hands out; null when the frame has no extension.
IDeckLinkVideoFrame* rightEyeOf(IDeckLinkMutableVideoFrame* frame)
{
    // The result is for comparing only: its reference is dropped before returning, and the frame
    // lives on through the references the caller holds.
    void* found = nullptr;
    if (frame->QueryInterface(IID_IDeckLinkVideoFrame3DExtensions, &found) != S_OK) return nullptr;
    auto* extension = static_cast<IDeckLinkVideoFrame3DExtensions*>(found);
    EXPECT_EQ(extension->Get3DPackingFormat(), BMDVideo3DPackingFormat(bmdVideo3DPackingLeftOnly));
    IDeckLinkVideoFrame* rightEye = nullptr;
    EXPECT_EQ(extension->GetFrameForRightEye(&rightEye), S_OK);
    extension->Release();
    if (rightEye) rightEye->Release();
    return rightEye;
}

TEST_F(BmdStereo, RingOfFivePairsTenFramesByTheirRightFrames)
{
    load(board("Board"));
    m_device->setDataFormat(indexOf(m_device, "Stereo 10 Bit YUV"));
    // The second round shows that a reopened device builds its pairs anew; clearing the log first
    // keeps the count at 5 instead of 10.
    for (int round = 0; round < 2; ++round)
    {
        DeckLinkStandIn::clearCalls();
        open({});
        EXPECT_EQ(providersSet(), 5);
        const std::vector<IDeckLinkMutableVideoFrame*> frames = DeckLinkStandIn::liveVideoFrames();
        ASSERT_EQ(frames.size(), 10u);
        // Left frames sit at even indices with their right frame next: 0 with 1, up to 8 with 9. A
        // right frame has no extension of its own, hence the null.
        for (size_t left = 0; left < frames.size(); left += 2)
        {
            EXPECT_EQ(rightEyeOf(frames[left]), static_cast<IDeckLinkVideoFrame*>(frames[left + 1])) << left;
            EXPECT_EQ(rightEyeOf(frames[left + 1]), nullptr) << left + 1;
        }
        // Must come before close, or the test's own references would keep the frames alive and
        // fail the counts below.
        release(frames);
        // The extensions asked for are gone with their references: nothing holds a frame.
        m_device->close();
        EXPECT_EQ(liveFrames(), 0u);
        // Only the board's own interfaces may remain, so a leaked object of another kind makes the
        // total larger than this sum.
        EXPECT_EQ(DeckLinkStandIn::liveObjects(), DeckLinkStandIn::liveObjects("IDeckLinkOutput") +
                                                      DeckLinkStandIn::liveObjects("IDeckLinkConfiguration") +
                                                      DeckLinkStandIn::liveObjects("IDeckLink"));
    }
}

// With no data format chosen the ring is five single frames, half the stereo count, and no
// provider is set.
TEST_F(BmdStereo, MonoFramesHaveNoPairs)
{
    load(board("Board"));
    open({});
    EXPECT_EQ(providersSet(), 0);
    const std::vector<IDeckLinkMutableVideoFrame*> frames = DeckLinkStandIn::liveVideoFrames();
    ASSERT_EQ(frames.size(), 5u);
    for (IDeckLinkMutableVideoFrame* frame : frames) EXPECT_EQ(rightEyeOf(frame), nullptr);
    release(frames);
}

TEST_F(BmdStereo, FrameRefusingItsProviderIsAnError)
{
    DeckLinkStandIn::BoardScript script = board("Board");
    script.forcedResults["IDeckLinkMutableVideoFrame::SetInterfaceProvider"] = E_FAIL;
    load(script);
    // A stereo format is needed to reach the forced failure, as mono frames are never given a
    // provider.
    m_device->setDataFormat(indexOf(m_device, "Stereo 8 Bit RGBA"));
    EXPECT_EQ(refusal({}), "Failed to set stereo interface provider on left frame.");
    // The failed open must not leave the device half open.
    EXPECT_FALSE(m_device->isOpen());
}

} // namespace
