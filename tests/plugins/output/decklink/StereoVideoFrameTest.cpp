// Stereo pairs: the provider a left frame answers its 3D extension through,
// and the extension handing out the right eye, with every reference returned.
#include "StandInFrames.h"

#include <StereoVideoFrame.h>

#include <stdexcept>
#include <string>

namespace {

using BmdOutput::StereoVideoFrame;

// Checks which interfaces a stereo frame and its provider answer to, and how many references each
// of them holds on the two eyes. The fixture makes a left and a right frame, and its TearDown
// expects both back at one reference, so a leak in any test shows there. A successful query gives
// the test a reference that it must release; the stereo objects are created with one reference and
// go away with their last Release.
template <class Interface> Interface* query(IUnknown* object, REFIID iid, HRESULT expected = S_OK)
{
    // Starts as a non-null junk pointer, so a refused query passes the null checks only if it
    // really cleared the output.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(iid, &out), expected);
    return static_cast<Interface*>(out);
}

class BmdStereoFrames : public StandInFixture
{
  protected:
    // Must be declared before the two frames, whose initialisers call it. It is destroyed after
    // TearDown has released them and before the base destructor counts the objects still alive.
    StandInFrames m_frames;
    IDeckLinkMutableVideoFrame* m_left = m_frames.make();
    IDeckLinkMutableVideoFrame* m_right = m_frames.make();

    void TearDown() override
    {
        // The counts are read before the releases, as the pointers may not be used afterwards.
        EXPECT_EQ(references(m_left), 1u);
        EXPECT_EQ(references(m_right), 1u);
        m_left->Release();
        m_right->Release();
    }
};

TEST_F(BmdStereoFrames, LeftFrameIsRequired)
{
    // Runs the callable and returns the message of its exception, or a fixed text if nothing was
    // thrown, so a missing exception fails as a readable string difference.
    const auto reason = [](auto make) -> std::string {
        try
        {
            make();
        }
        catch (const std::invalid_argument& e)
        {
            return e.what();
        }
        return "no exception";
    };
    // The two constructors use different messages. TearDown also shows that a constructor that
    // throws keeps no reference on the right frame.
    EXPECT_EQ(reason([this] { new StereoVideoFrame::Provider(nullptr, m_right); }),
              "At least a left frame should be defined");
    EXPECT_EQ(reason([this] { new StereoVideoFrame(nullptr, m_right); }), "At minimum a left frame must be defined");
}

TEST_F(BmdStereoFrames, ProviderHoldsTheRightFrameOnly)
{
    auto* provider = new StereoVideoFrame::Provider(m_left, m_right);
    EXPECT_EQ(provider->leftFrame(), m_left);
    // The left frame is not counted. A left frame keeps the provider set on it, so a counted
    // reference back would form a cycle and neither would be freed.
    EXPECT_EQ(references(m_left), 1u);
    EXPECT_EQ(references(m_right), 2u);
    EXPECT_EQ(provider->AddRef(), 2u);
    EXPECT_EQ(provider->Release(), 1u);
    // The last release destroys the provider, which gives back its reference on the right frame;
    // TearDown checks that.
    EXPECT_EQ(provider->Release(), 0u);
}

// Each query makes a new extension whose only reference is the asker's.
TEST_F(BmdStereoFrames, ProviderAnswersWithAnExtensionOfThePair)
{
    auto* provider = new StereoVideoFrame::Provider(m_left, m_right);
    // The second round expects the same counts as the first, so the first extension must have
    // returned everything it held.
    for (int round = 0; round < 2; ++round)
    {
        auto* extension = query<IDeckLinkVideoFrame3DExtensions>(provider, IID_IDeckLinkVideoFrame3DExtensions);
        ASSERT_NE(extension, nullptr);
        EXPECT_EQ(extension->Get3DPackingFormat(), BMDVideo3DPackingFormat(bmdVideo3DPackingLeftOnly));
        // The left frame is held by the test and the extension, which makes 2. The right one is
        // held by the provider as well, which makes 3.
        EXPECT_EQ(references(m_left), 2u);
        EXPECT_EQ(references(m_right), 3u);
        IDeckLinkVideoFrame* rightEye = nullptr;
        ASSERT_EQ(extension->GetFrameForRightEye(&rightEye), S_OK);
        EXPECT_EQ(rightEye, static_cast<IDeckLinkVideoFrame*>(m_right));
        // The right eye comes with a reference of its own, and without this release TearDown would
        // count 2.
        rightEye->Release();
        EXPECT_EQ(extension->Release(), 0u);
    }
    auto* unknown = query<IUnknown>(provider, IID_IUnknown);
    ASSERT_NE(unknown, nullptr);
    unknown->Release();
    EXPECT_EQ(query<IUnknown>(provider, IID_IDeckLinkVideoFrame, E_NOINTERFACE), nullptr);
    provider->Release();
}

TEST_F(BmdStereoFrames, ExtensionAnswersAsItselfAndCountsItsReferences)
{
    auto* frame = new StereoVideoFrame(m_left, m_right);
    // Unlike the provider, the extension does hold the left frame.
    EXPECT_EQ(references(m_left), 2u);
    auto* extension = query<IDeckLinkVideoFrame3DExtensions>(frame, IID_IDeckLinkVideoFrame3DExtensions);
    auto* unknown = query<IUnknown>(frame, IID_IUnknown);
    EXPECT_EQ(extension, frame);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(frame));
    EXPECT_EQ(query<IUnknown>(frame, IID_IDeckLinkMutableVideoFrame, E_NOINTERFACE), nullptr);
    // One reference from creation and two from the queries make three, so the releases count down
    // 2, 1, 0. They can come in any order, since all three pointers are the same object.
    EXPECT_EQ(frame->Release(), 2u);
    EXPECT_EQ(extension->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
}

TEST_F(BmdStereoFrames, WithoutARightFrameThereIsNoRightEye)
{
    auto* provider = new StereoVideoFrame::Provider(m_left, nullptr);
    auto* extension = query<IDeckLinkVideoFrame3DExtensions>(provider, IID_IDeckLinkVideoFrame3DExtensions);
    ASSERT_NE(extension, nullptr);
    // Starts at a valid frame, so the null below has to be written by the call.
    IDeckLinkVideoFrame* rightEye = m_left;
    // S_FALSE is a success code in COM, so a caller testing with SUCCEEDED must still check the
    // pointer for null.
    EXPECT_EQ(extension->GetFrameForRightEye(&rightEye), S_FALSE);
    EXPECT_EQ(rightEye, nullptr);
    extension->Release();
    provider->Release();
}

// The frame keeps the provider it was given: the owner may let go of its own reference.
TEST_F(BmdStereoFrames, LeftFrameAnswersItsExtensionThroughTheProvider)
{
    IDeckLinkMutableVideoFrame* left = m_frames.make();
    auto* provider = new StereoVideoFrame::Provider(left, m_right);
    ASSERT_EQ(left->SetInterfaceProvider(IID_IDeckLinkVideoFrame3DExtensions, provider), S_OK);
    // From here the frame's own reference is all that keeps the provider alive, and the query
    // below depends on it.
    provider->Release();
    auto* extension = query<IDeckLinkVideoFrame3DExtensions>(left, IID_IDeckLinkVideoFrame3DExtensions);
    ASSERT_NE(extension, nullptr);
    IDeckLinkVideoFrame* rightEye = nullptr;
    ASSERT_EQ(extension->GetFrameForRightEye(&rightEye), S_OK);
    EXPECT_EQ(rightEye, static_cast<IDeckLinkVideoFrame*>(m_right));
    rightEye->Release();
    extension->Release();
    // The provider was set on the left frame alone, so the right one has no 3D extension to offer.
    EXPECT_EQ(query<IUnknown>(m_right, IID_IDeckLinkVideoFrame3DExtensions, E_NOINTERFACE), nullptr);
    EXPECT_EQ(references(left), 1u);
    // Frees the frame and the provider with it, which returns the provider's hold on the right
    // frame before TearDown counts it.
    left->Release();
}

} // namespace
