// The scripted boards: what they list and answer, forced results, profile
// changes, frame sizes and the census of live objects.
#include <DeckLinkAPI.h>
#include <StandIn/DeckLinkBoards.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using DeckLinkStandIn::BoardScript;

// Returns null when the object refuses the interface. On success the caller owns the reference
// that QueryInterface added and must release it, or the live object counts at the end of the tests
// will not reach zero.
template <class Interface> Interface* query(IUnknown* object, REFIID iid)
{
    void* out = nullptr;
    return object->QueryInterface(iid, &out) == S_OK ? static_cast<Interface*>(out) : nullptr;
}

TEST(FakeDeckLinkBoards, ListsScriptedBoardsAndCountsLiveObjects)
{
    BoardScript input;
    input.name = "Input Only";
    input.hasOutput = false;
    // The script has to be in place before the iterator is created. The first board keeps the
    // defaults, which include an output; the second differs in its name and in having none.
    DeckLinkStandIn::setBoards({BoardScript(), input});
    // Starting from zero makes the final check meaningful: what is alive then was created by this
    // test.
    ASSERT_EQ(DeckLinkStandIn::liveObjects(), 0);

    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance_0004();
    IDeckLink* first = nullptr;
    IDeckLink* second = nullptr;
    ASSERT_EQ(iterator->Next(&first), S_OK);
    ASSERT_EQ(iterator->Next(&second), S_OK);
    IDeckLink* none = nullptr;
    // Two scripted boards allow two successful calls; the third has to report the end of the list.
    EXPECT_NE(iterator->Next(&none), S_OK);
    EXPECT_EQ(DeckLinkStandIn::liveObjects("IDeckLink"), 2);

    IDeckLinkOutput* output = query<IDeckLinkOutput>(first, IID_IDeckLinkOutput);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(query<IDeckLinkOutput>(second, IID_IDeckLinkOutput), nullptr);
    EXPECT_EQ(DeckLinkStandIn::liveObjects("IDeckLinkOutput"), 1);

    CFStringRef name = nullptr;
    ASSERT_EQ(second->GetDisplayName(&name), S_OK);
    char text[64];
    ASSERT_TRUE(CFStringGetCString(name, text, sizeof text, kCFStringEncodingMacRoman));
    EXPECT_STREQ(text, "Input Only");
    // GetDisplayName passes ownership of the string to the caller.
    CFRelease(name);

    // The count goes from 1 to 2 although the output queried from this board is still alive, so
    // that interface keeps a count of its own and does not show up in the board's.
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    // The list names IUnknown explicitly because the four pointers have different types. One
    // release each must be enough, since the AddRef above is already balanced.
    for (IUnknown* object : std::initializer_list<IUnknown*>{output, first, second, iterator}) object->Release();
    EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
}

TEST(FakeDeckLinkBoards, ForcedResultsAndSupportMatrix)
{
    BoardScript board;
    board.hasConfiguration = false;
    // Results are forced by a key of the form "Interface::Method". The call then returns this code
    // and leaves the output string null, so there is nothing to release.
    board.forcedResults["IDeckLink::GetDisplayName"] = E_FAIL;
    // Support is decided by pixel format alone; mode and flags are ignored, which is why the
    // queries below can pass arbitrary values for them.
    board.supports = [](BMDDisplayMode, BMDPixelFormat format, BMDSupportedVideoModeFlags) {
        return format == bmdFormat8BitYUV;
    };
    DeckLinkStandIn::setBoards({board});
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance_0004();
    IDeckLink* deckLink = nullptr;
    ASSERT_EQ(iterator->Next(&deckLink), S_OK);

    CFStringRef name = nullptr;
    EXPECT_EQ(deckLink->GetDisplayName(&name), E_FAIL);
    EXPECT_EQ(name, nullptr);
    // Starts as a non-null address, so the null check below proves that a refused query clears the
    // output pointer rather than leaving it untouched.
    void* configuration = &name;
    EXPECT_EQ(deckLink->QueryInterface(IID_IDeckLinkConfiguration, &configuration),
              static_cast<HRESULT>(0x80000004));
    EXPECT_EQ(configuration, nullptr);

    IDeckLinkOutput* output = query<IDeckLinkOutput>(deckLink, IID_IDeckLinkOutput);
    bool supported = false;
    BMDDisplayMode actual = 0;
    ASSERT_EQ(output->DoesSupportVideoMode(0, 1, bmdFormat8BitYUV, bmdNoVideoOutputConversion, 0, &actual,
                                           &supported), S_OK);
    EXPECT_TRUE(supported);
    // An unsupported format is still a successful call: the answer is in the flag, and S_OK only
    // says that the question was answered. The flag is true from the previous query, so false here
    // must have been written by this one.
    ASSERT_EQ(output->DoesSupportVideoMode(0, 1, bmdFormat10BitYUV, bmdNoVideoOutputConversion, 0, &actual,
                                           &supported), S_OK);
    EXPECT_FALSE(supported);

    output->Release();
    deckLink->Release();
    iterator->Release();
    EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
}

TEST(FakeDeckLinkBoards, FramesHoldExactlyTheirRowBytes)
{
    struct Case
    {
        BMDPixelFormat format;
        int32_t width;
        int32_t rowBytes;
    };
    // Expected sizes follow each format's packing. 8-bit YUV takes 2 bytes a pixel and BGRA 4.
    // 10-bit YUV packs 48 pixels into 128 bytes, so 1280 pixels need 27 groups, or 3456 bytes.
    // 10-bit RGB rounds up to groups of 64 pixels in 256 bytes, giving 20 groups for 1280. 12-bit
    // RGB packs 8 pixels into 36 bytes, so 9 pixels need two groups, or 72 bytes.
    const Case cases[] = {{bmdFormat8BitYUV, 1280, 2560},    {bmdFormat10BitYUV, 1280, 3456},
                          {bmdFormat10BitYUV, 48, 128},      {bmdFormat8BitBGRA, 1280, 5120},
                          {bmdFormat10BitRGBXLE, 1280, 5120}, {bmdFormat12BitRGBLE, 1280, 5760},
                          {bmdFormat12BitRGBLE, 9, 72}};
    DeckLinkStandIn::setBoards({BoardScript()});
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance_0004();
    IDeckLink* deckLink = nullptr;
    ASSERT_EQ(iterator->Next(&deckLink), S_OK);
    IDeckLinkOutput* output = query<IDeckLinkOutput>(deckLink, IID_IDeckLinkOutput);
    for (const Case& c : cases)
    {
        int32_t rowBytes = 0;
        ASSERT_EQ(output->RowBytesForPixelFormat(c.format, c.width, &rowBytes), S_OK);
        EXPECT_EQ(rowBytes, c.rowBytes) << std::hex << c.format;
        IDeckLinkMutableVideoFrame* frame = nullptr;
        // The flip flag is there to show that creation flags come back from GetFlags unchanged.
        ASSERT_EQ(output->CreateVideoFrame(c.width, 4, rowBytes, c.format, bmdFrameFlagFlipVertical, &frame), S_OK);
        EXPECT_EQ(frame->GetRowBytes(), c.rowBytes);
        EXPECT_EQ(frame->GetFlags(), bmdFrameFlagFlipVertical);
        frame->Release();
    }
    output->Release();
    deckLink->Release();
    iterator->Release();
    EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
}

// Waits for a profile change reported through the callback. The reference count is a constant 1
// because the object lives on the test's stack: Release never deletes it, so it must be
// unregistered before it goes out of scope. The mutex guards the flag, which may be set from
// another thread.
class ActivationWatch : public IDeckLinkProfileCallback
{
  public:
    HRESULT QueryInterface(REFIID, LPVOID*) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ProfileChanging(IDeckLinkProfile*, bool) override { return S_OK; }
    HRESULT ProfileActivated(IDeckLinkProfile*) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        activated = true;
        condition.notify_all();
        return S_OK;
    }
    bool waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping, so an activation that arrives before the wait
        // begins is not missed. On timeout the flag's value is returned, so false means that no
        // confirmation came.
        return condition.wait_for(lock, limit, [this] { return activated; });
    }

    std::mutex mutex;
    std::condition_variable condition;
    bool activated = false;
};

TEST(FakeDeckLinkBoards, ProfileChangeConfirmedAfterItsDelayOrNever)
{
    // A negative delay scripts a board that accepts the change but never confirms it. The boards
    // are set anew on each pass, so both start from the half-duplex profile.
    for (const double delay : {0.05, -1.0})
    {
        BoardScript board;
        board.activationDelay = delay;
        DeckLinkStandIn::setBoards({board});
        IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance_0004();
        IDeckLink* deckLink = nullptr;
        ASSERT_EQ(iterator->Next(&deckLink), S_OK);
        auto* attributes = query<IDeckLinkProfileAttributes>(deckLink, IID_IDeckLinkProfileAttributes);
        int64_t active = 0;
        ASSERT_EQ(attributes->GetInt(BMDDeckLinkProfileID, &active), S_OK);
        EXPECT_EQ(active, bmdProfileOneSubDeviceHalfDuplex);

        auto* manager = query<IDeckLinkProfileManager>(deckLink, IID_IDeckLinkProfileManager);
        IDeckLinkProfile* profile = nullptr;
        ASSERT_EQ(manager->GetProfile(bmdProfileTwoSubDevicesFullDuplex, &profile), S_OK);
        ActivationWatch watch;
        // Registered before SetActive, since a confirmation that came earlier would find no
        // callback.
        ASSERT_EQ(manager->SetCallback(&watch), S_OK);
        ASSERT_EQ(profile->SetActive(), S_OK);
        // With a delay of 0.05 the wait ends as soon as the callback arrives, and 5000 ms is only
        // an upper bound. With -1.0 the full 200 ms must pass to show that nothing comes, so that
        // limit is kept short.
        EXPECT_EQ(watch.waitFor(std::chrono::milliseconds(delay < 0 ? 200 : 5000)), delay >= 0);
        // The watch is destroyed at the end of this pass, so the board must let go of it first.
        ASSERT_EQ(manager->SetCallback(nullptr), S_OK);
        bool isActive = false;
        ASSERT_EQ(profile->IsActive(&isActive), S_OK);
        EXPECT_EQ(isActive, delay >= 0);
        // SetActive returned S_OK in both passes, but without a confirmation the old profile has
        // to remain active.
        EXPECT_EQ(DeckLinkStandIn::activeProfile(0),
                  delay >= 0 ? bmdProfileTwoSubDevicesFullDuplex : bmdProfileOneSubDeviceHalfDuplex);

        for (IUnknown* object : std::initializer_list<IUnknown*>{profile, manager, attributes, deckLink, iterator})
            object->Release();
        EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
    }
}

} // namespace
