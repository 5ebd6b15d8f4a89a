#ifndef BMDOUTPUT_DECKLINKPROFILE_H
#define BMDOUTPUT_DECKLINKPROFILE_H

#include <DeckLinkAPI.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace BmdOutput {

// Waits for the driver to confirm that a profile became active.
class DeckLinkProfileCallback : public IDeckLinkProfileCallback
{
  public:
    explicit DeckLinkProfileCallback(IDeckLinkProfile* profile);
    DeckLinkProfileCallback(const DeckLinkProfileCallback&) = delete;
    DeckLinkProfileCallback& operator=(const DeckLinkProfileCallback&) = delete;

    // True when the profile is active now or is confirmed within 5 seconds.
    bool WaitForProfileActivation();

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT ProfileChanging(IDeckLinkProfile* profile, bool streamsWillBeForcedToStop) override;
    HRESULT ProfileActivated(IDeckLinkProfile* profile) override;

  private:
    ~DeckLinkProfileCallback() override;

    std::condition_variable m_condition;
    std::mutex m_mutex;
    IDeckLinkProfile* m_profile;
    bool m_activated = false;
    std::atomic<ULONG> m_references{1};
};

// Activates the named profile on the first board, reporting each outcome on
// the standard streams. Throws when the framework is missing.
void setBmdDeviceProfile(const std::string& name);

} // namespace BmdOutput

#endif
