// The scripted boards' scheduled playback: the driver thread answers the audio
// preroll, plays the timeline one held period at a time, completes late frames
// as late and flushes what is left on stop, every callback from that thread.
#include <DeckLinkAPI.h>
#include <StandIn/DeckLinkBoards.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using DeckLinkStandIn::BoardScript;

// The caller owns the returned reference; null means that the interface was refused.
template <class Interface> Interface* query(IUnknown* object, REFIID iid)
{
    void* out = nullptr;
    return object->QueryInterface(iid, &out) == S_OK ? static_cast<Interface*>(out) : nullptr;
}

// What the driver called back, and from which threads.
class Recorder : public IDeckLinkVideoOutputCallback, public IDeckLinkAudioOutputCallback
{
  public:
    HRESULT QueryInterface(REFIID, LPVOID*) override { return E_NOINTERFACE; }
    // Counts are constant because the recorder lives on the test's stack and must not be deleted
    // by a Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame*, BMDOutputFrameCompletionResult result) override
    {
        note([&] { results.push_back(result); });
        return S_OK;
    }
    HRESULT ScheduledPlaybackHasStopped() override
    {
        note([&] { stopped = true; });
        return S_OK;
    }
    HRESULT RenderAudioSamples(bool preroll) override
    {
        // Adds 1 only for a preroll request; ordinary requests for samples leave the count alone
        // but still record their thread.
        note([&] { prerolls += preroll; });
        return S_OK;
    }
    // The condition runs with the mutex held, so it may read the fields directly but must not lock
    // again. The result is false if it still does not hold after ten seconds, which makes a lost
    // callback a test failure instead of a hang.
    template <class Condition> bool waitFor(Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), condition);
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<BMDOutputFrameCompletionResult> results;
    int prerolls = 0;
    bool stopped = false;
    std::set<std::thread::id> threads;

  private:
    // Every callback goes through here, so the change and the calling thread's id are stored under
    // one lock, and a waiter woken by the notification sees both.
    template <class Change> void note(Change change)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        change();
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    }
};

// Makes an 8 by 2 BGRA frame filled with one value: 8 pixels of 4 bytes give 32 bytes a row and 64
// in all. The fill identifies the frame later among those played. The caller owns the frame; only
// the buffer interface is released here.
IDeckLinkMutableVideoFrame* frameOf(IDeckLinkOutput* output, uint8_t fill)
{
    IDeckLinkMutableVideoFrame* frame = nullptr;
    EXPECT_EQ(output->CreateVideoFrame(8, 2, 32, bmdFormat8BitBGRA, 0, &frame), S_OK);
    IDeckLinkVideoBuffer* buffer = query<IDeckLinkVideoBuffer>(frame, IID_IDeckLinkVideoBuffer);
    void* bytes = nullptr;
    buffer->StartAccess(bmdBufferAccessWrite);
    buffer->GetBytes(&bytes);
    std::memset(bytes, fill, 64);
    buffer->EndAccess(bmdBufferAccessWrite);
    buffer->Release();
    return frame;
}

} // namespace

TEST(FakeDeckLinkPlayback, PlaysHeldPeriodsCompletesLateAndFlushesOnStop)
{
    BoardScript script;
    // A single tiny mode whose size matches the frames from frameOf. A period is 1000 units at
    // 50000 per second, or 20 ms, the same units in which the frames are scheduled.
    script.displayModes = {{0x68703530, 8, 2, 1000, 50000}};
    // Held playback advances only when stepPlayback is called, so the test decides what has played
    // at each point and does not depend on timing.
    script.holdPlayback = true;
    DeckLinkStandIn::setBoards({script});
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance_0004();
    IDeckLink* deckLink = nullptr;
    ASSERT_EQ(iterator->Next(&deckLink), S_OK);
    IDeckLinkOutput* output = query<IDeckLinkOutput>(deckLink, IID_IDeckLinkOutput);
    Recorder recorder;
    ASSERT_EQ(output->EnableVideoOutput(0x68703530, 0), S_OK);
    ASSERT_EQ(output->SetScheduledFrameCompletionCallback(&recorder), S_OK);
    ASSERT_EQ(output->EnableAudioOutput(bmdAudioSampleRate48kHz, bmdAudioSampleType16bitInteger, 2,
                                       bmdAudioOutputStreamContinuous), S_OK);
    ASSERT_EQ(output->SetAudioCallback(&recorder), S_OK);
    EXPECT_FALSE(DeckLinkStandIn::stepPlayback(0, 1)) << "nothing plays before playback starts";

    std::vector<IDeckLinkMutableVideoFrame*> frames;
    // Frames filled with 10, 11 and 12 are due at 0, 1000 and 2000, one for each of the first
    // three periods.
    for (uint8_t k = 0; k < 3; ++k)
    {
        frames.push_back(frameOf(output, uint8_t(10 + k)));
        ASSERT_EQ(output->ScheduleVideoFrame(frames.back(), k * 1000, 1000, 50000), S_OK);
    }
    const int16_t samples[4] = {1, 2, 3, 4};
    uint32_t written = 0;
    // Two sample frames of two 16-bit channels use all four values, 8 bytes in total. Stream time
    // 960 at 48000 per second is 20 ms, the start of the second video period.
    ASSERT_EQ(output->ScheduleAudioSamples(const_cast<int16_t*>(samples), 2, 960, 48000, &written), S_OK);
    EXPECT_EQ(written, 2u);
    ASSERT_EQ(output->BeginAudioPreroll(), S_OK);
    // The request comes from the driver's thread, so it has to be awaited before playback starts.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.prerolls == 1; }));
    ASSERT_EQ(output->StartScheduledPlayback(0, 100, 1.0), S_OK);
    EXPECT_NE(output->StartScheduledPlayback(0, 100, 1.0), S_OK) << "already playing";

    // Plays the period at time 0 and so completes the first frame, which can then be scheduled
    // again.
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
    // A frame scheduled in the past is completed late in the next period.
    ASSERT_EQ(output->ScheduleVideoFrame(frames[0], 0, 1000, 50000), S_OK);
    // This period yields two completions: first the overdue frame as late, then the one due at
    // 1000 as on time.
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
    ASSERT_EQ(output->StopScheduledPlayback(0, nullptr, 0), S_OK);
    // The stop notice comes after the remaining frame is flushed, so once it is seen the list of
    // results is complete.
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.stopped; }));
    {
        const std::lock_guard<std::mutex> lock(recorder.mutex);
        EXPECT_EQ(recorder.results,
                  (std::vector<BMDOutputFrameCompletionResult>{bmdOutputFrameCompleted, bmdOutputFrameDisplayedLate,
                                                               bmdOutputFrameCompleted, bmdOutputFrameFlushed}));
        // The set covers preroll, completions and the stop notice, so a size of one proves that
        // they all share a thread; the next line shows that it is not the test's.
        ASSERT_EQ(recorder.threads.size(), 1u);
        EXPECT_NE(*recorder.threads.begin(), std::this_thread::get_id());
    }

    const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
    // One entry for each completion, in the same order: on time, late, on time, flushed. Entry 3
    // is the frame due at 2000, which was never shown and therefore has no bytes, only its time.
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].displayTime, 0);
    EXPECT_EQ(played[0].bytes, std::vector<uint8_t>(64, 10));
    EXPECT_EQ(played[2].displayTime, 1000);
    EXPECT_EQ(played[2].bytes, std::vector<uint8_t>(64, 11));
    EXPECT_EQ(played[3].displayTime, 2000);
    EXPECT_TRUE(played[3].bytes.empty());
    const std::vector<DeckLinkStandIn::ScheduledAudio> audio = DeckLinkStandIn::scheduledAudio(0);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].streamTime, 960);
    EXPECT_EQ(audio[0].bytes.size(), 8u);

    ASSERT_EQ(output->DisableVideoOutput(), S_OK);
    // Scheduling does not take over the test's reference, so each frame is released once here,
    // even the first, which was scheduled twice.
    for (IDeckLinkMutableVideoFrame* frame : frames) frame->Release();
    output->Release();
    deckLink->Release();
    iterator->Release();
    EXPECT_EQ(DeckLinkStandIn::liveObjects(), 0);
}
