#ifndef BMDOUTPUT_DECKLINKCALLBACKS_H
#define BMDOUTPUT_DECKLINKCALLBACKS_H

#include <DeckLinkAPI.h>

#include <condition_variable>
#include <mutex>

namespace BmdOutput {

class DeckLinkVideoDevice;

// What the driver calls back on a device, from its own threads. Calls pass
// only while the device runs, so close can shut the gate and wait for those
// in flight before it frees what they use; a throw inside a call is printed
// as one "ERROR: " line and never reaches the driver. Owned by its device:
// the reference count is not used.
class DeckLinkCallbacks : public IDeckLinkVideoOutputCallback, public IDeckLinkAudioOutputCallback
{
  public:
    explicit DeckLinkCallbacks(DeckLinkVideoDevice& device) : m_device(device) {}
    ~DeckLinkCallbacks() override = default;
    DeckLinkCallbacks(const DeckLinkCallbacks&) = delete;
    DeckLinkCallbacks& operator=(const DeckLinkCallbacks&) = delete;

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, BMDOutputFrameCompletionResult result) override;
    HRESULT ScheduledPlaybackHasStopped() override { return S_OK; }
    HRESULT RenderAudioSamples(bool preroll) override;

    // Lets calls through.
    void openGate();
    // Turns later calls away and waits until none is in flight.
    void closeGateAndWait();

  private:
    // Runs call unless the gate is shut, catching whatever it throws.
    template <class Call> void guarded(const char* name, Call call);

    DeckLinkVideoDevice& m_device;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_open = false;
    int m_inFlight = 0;
};

} // namespace BmdOutput

#endif
