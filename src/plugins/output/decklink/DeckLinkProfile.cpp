/*
 * Switches the first listed board to a named device profile and waits for the driver to confirm
 * it. The name is looked up first, then the board, its attributes, its profile manager and the
 * profile are fetched in turn, each step needing an earlier one. A profile that is already active
 * ends the work early. Otherwise a reference-counted callback is registered, activation is
 * requested, and the calling thread sleeps until the driver's notice arrives or the time runs out.
 */
#include "DeckLinkProfile.h"

#include "DeckLinkAPILoader.h"
#include "DeckLinkOwned.h"

#include <ZolExc/Throw.h>

#include <chrono>
#include <iostream>
#include <map>

namespace BmdOutput {

namespace {

// The keys are the SDK's own constant names, matched exactly and with case.
const std::map<std::string, BMDProfileID>& profileIDs()
{
    static const std::map<std::string, BMDProfileID> ids = {
        {"bmdProfileOneSubDeviceFullDuplex", bmdProfileOneSubDeviceFullDuplex},
        {"bmdProfileOneSubDeviceHalfDuplex", bmdProfileOneSubDeviceHalfDuplex},
        {"bmdProfileTwoSubDevicesFullDuplex", bmdProfileTwoSubDevicesFullDuplex},
        {"bmdProfileTwoSubDevicesHalfDuplex", bmdProfileTwoSubDevicesHalfDuplex},
        {"bmdProfileFourSubDevicesHalfDuplex", bmdProfileFourSubDevicesHalfDuplex}};
    return ids;
}

// What a profile change holds, released when it is over whatever its outcome (the profile first).
struct Held
{
    // Members are destroyed in reverse order, so keep each one below the interface it was obtained
    // from.
    Owned<IDeckLinkIterator> iterator;
    Owned<IDeckLink> board;
    Owned<IDeckLinkProfileAttributes> attributes;
    Owned<IDeckLinkProfileManager> manager;
    Owned<IDeckLinkProfile> profile;
};

void reportFailure(const char* what, const std::string& name)
{
    std::cerr << "ERROR: " << what << name << std::endl;
}

void activate(Held& held, const std::string& name)
{
    // Starts with one reference, held by this function and given back on both ways out.
    DeckLinkProfileCallback* callback = new DeckLinkProfileCallback(held.profile.get());
    if (held.manager->SetCallback(callback) != S_OK)
    {
        callback->Release();
        return reportFailure("Could not register the profile callback to monitor the activation of the requested "
                             "profile: ", name);
    }
    // Registration comes first, so a notice sent during SetActive is recorded and the wait then
    // returns at once.
    if (held.profile->SetActive() != S_OK)
        reportFailure("Could not activate the requested DeckLink device profile: ", name);
    else if (callback->WaitForProfileActivation())
        std::cout << "INFO: DeckLink device profile activated: " << name << std::endl;
    else
        std::cerr << "ERROR: Timed out waiting for the new profile " << name
                  << " to be activated. Another application may be delaying the profile change." << std::endl;
    // Unregister before giving up our reference, so the driver is not left with a callback that
    // may be gone.
    held.manager->SetCallback(nullptr);
    callback->Release();
}

} // namespace

DeckLinkProfileCallback::DeckLinkProfileCallback(IDeckLinkProfile* profile) : m_profile(profile)
{
    // The callback keeps its own reference, independent of the one in Held.
    m_profile->AddRef();
}

DeckLinkProfileCallback::~DeckLinkProfileCallback()
{
    m_profile->Release();
}

bool DeckLinkProfileCallback::WaitForProfileActivation()
{
    bool active = false;
    // A profile that is active by now needs no notice, so the wait is skipped.
    if (m_profile->IsActive(&active) == S_OK && active) return true;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate covers spurious wake-ups and a notice that came before the wait began.
    m_condition.wait_for(lock, std::chrono::seconds(5), [this] { return m_activated; });
    return m_activated;
}

HRESULT DeckLinkProfileCallback::QueryInterface(REFIID, LPVOID* out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

ULONG DeckLinkProfileCallback::AddRef()
{
    return ++m_references;
}

ULONG DeckLinkProfileCallback::Release()
{
    // The count is copied first because the member no longer exists after the delete.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT DeckLinkProfileCallback::ProfileChanging(IDeckLinkProfile*, bool)
{
    return S_OK;
}

HRESULT DeckLinkProfileCallback::ProfileActivated(IDeckLinkProfile*)
{
    {
        // Setting the flag under the mutex keeps the notice from slipping between the waiter's
        // test and its sleep.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_activated = true;
    }
    m_condition.notify_one();
    return S_OK;
}

void setBmdDeviceProfile(const std::string& name)
{
    const auto found = profileIDs().find(name);
    // An unknown name is reported before the driver is touched.
    if (found == profileIDs().end())
    {
        std::cerr << "ERROR: Unrecognized Blackmagic DeckLink device profile: " << name << std::endl;
        return;
    }
    const BMDProfileID id = found->second;
    Held held;
    held.iterator.reset(CreateDeckLinkIteratorInstance());
    if (!held.iterator) ZolExc::throwWith("Decklink driver failed to initialize or is not installed");
    IDeckLink* board = nullptr;
    const bool listed = held.iterator->Next(&board) == S_OK;
    // The pointer gets its owner before the result is checked, so the early return below releases
    // whatever was handed out; the later queries do the same.
    held.board.reset(board);
    if (!listed || !board)
        return reportFailure("Could not get the IDeckLink interface to activate the requested profile: ", name);
    void* out = nullptr;
    const bool hasAttributes = held.board->QueryInterface(IID_IDeckLinkProfileAttributes, &out) == S_OK;
    held.attributes.reset(static_cast<IDeckLinkProfileAttributes*>(out));
    if (!hasAttributes || !out)
        return reportFailure("Could not get the IDeckLinkProfileAttributes interface to activate the requested "
                             "profile: ", name);
    int64_t active = 0;
    if (held.attributes->GetInt(BMDDeckLinkProfileID, &active) != S_OK)
        return reportFailure("Could not get the BMDDeckLinkProfileID to activate the requested profile: ", name);
    // Leaving here avoids asking for a change that is not needed.
    if (active == id)
    {
        std::cout << "INFO: DeckLink device profile was already activated: " << name << std::endl;
        return;
    }
    // Cleared because it still holds the attributes pointer; if the next query failed without
    // writing to it, two owners would release the same reference.
    out = nullptr;
    const bool hasManager = held.board->QueryInterface(IID_IDeckLinkProfileManager, &out) == S_OK;
    held.manager.reset(static_cast<IDeckLinkProfileManager*>(out));
    if (!hasManager || !out)
        return reportFailure("Could not get the IDeckLinkProfileManager interface to activate the requested "
                             "profile: ", name);
    IDeckLinkProfile* profile = nullptr;
    const bool hasProfile = held.manager->GetProfile(id, &profile) == S_OK;
    held.profile.reset(profile);
    if (!hasProfile || !profile)
        return reportFailure("Could not get the IDeckLinkProfile associated with the requested profile: ", name);
    activate(held, name);
}

} // namespace BmdOutput
