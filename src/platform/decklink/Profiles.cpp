/*
 * Fakes a board's profile interfaces: reading the active profile, looking profiles up and
 * switching between them. The objects share one BoardState, whose mutex guards activeProfile and
 * profileCallback, and each method asks its result() for the HRESULT to report. A switch runs on
 * the board's activation thread, which sets the profile and then tells the callback; SetCallback
 * with null joins that thread and so makes room for another switch.
 */
#include "Counted.h"
#include "Fakes.h"

#include <chrono>

namespace DeckLinkStandIn {

namespace {

class ProfileAttributes : public Counted<IDeckLinkProfileAttributes>
{
  public:
    explicit ProfileAttributes(std::shared_ptr<BoardState> board)
        : Counted("IDeckLinkProfileAttributes", IID_IDeckLinkProfileAttributes), m_board(std::move(board))
    {
    }

    HRESULT GetInt(BMDDeckLinkAttributeID id, int64_t* value) override
    {
        const HRESULT result = m_board->result("IDeckLinkProfileAttributes::GetInt", S_OK);
        // The profile identifier is the one attribute answered here.
        if (id != BMDDeckLinkProfileID || !value) return E_INVALIDARG;
        const std::lock_guard<std::mutex> lock(m_board->mutex);
        *value = m_board->activeProfile;
        return result;
    }

  private:
    const std::shared_ptr<BoardState> m_board;
};

// SetActive confirms the change to the registered callback from a thread of
// its own after the scripted delay, or never.
class Profile : public Counted<IDeckLinkProfile>
{
  public:
    Profile(std::shared_ptr<BoardState> board, BMDProfileID id)
        : Counted("IDeckLinkProfile", IID_IDeckLinkProfile), m_board(std::move(board)), m_id(id)
    {
    }

    HRESULT IsActive(bool* isActive) override
    {
        const HRESULT result = m_board->result("IDeckLinkProfile::IsActive", S_OK);
        const std::lock_guard<std::mutex> lock(m_board->mutex);
        if (isActive) *isActive = m_board->activeProfile == m_id;
        return result;
    }

    HRESULT SetActive() override
    {
        const HRESULT result = m_board->result("IDeckLinkProfile::SetActive", S_OK);
        // With a negative delay the caller still gets S_OK, but the active profile never changes
        // through this call.
        if (result != S_OK || m_board->script.activationDelay < 0) return result;
        const std::lock_guard<std::mutex> lock(m_board->mutex);
        // A thread stays joinable after its function has ended, so a second activation fails until
        // the first has been joined, as SetCallback(nullptr) does.
        if (m_board->activation.joinable()) return E_FAIL;
        // Keeps this profile alive for the thread, even if the caller releases it during the
        // delay; the thread's own Release balances it.
        AddRef();
        m_board->activation = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::duration<double>(m_board->script.activationDelay));
            {
                // Held across ProfileActivated as well, so SetCallback cannot swap out and release
                // the callback in the middle of the call.
                const std::lock_guard<std::mutex> lock(m_board->mutex);
                m_board->activeProfile = m_id;
                if (m_board->profileCallback) m_board->profileCallback->ProfileActivated(this);
            }
            // Comes after the lock's scope, because it may destroy this profile and with it a
            // share in the board that owns the mutex.
            Release();
        });
        return result;
    }

  private:
    const std::shared_ptr<BoardState> m_board;
    const BMDProfileID m_id;
};

class ProfileManager : public Counted<IDeckLinkProfileManager>
{
  public:
    explicit ProfileManager(std::shared_ptr<BoardState> board)
        : Counted("IDeckLinkProfileManager", IID_IDeckLinkProfileManager), m_board(std::move(board))
    {
    }

    // Creates a new object per call, so two profiles are the same when their identifiers match,
    // not their pointers. On a scripted failure the caller's pointer is set to null.
    HRESULT GetProfile(BMDProfileID id, IDeckLinkProfile** profile) override
    {
        const HRESULT result = m_board->result("IDeckLinkProfileManager::GetProfile", S_OK);
        if (!profile) return E_INVALIDARG;
        *profile = result == S_OK ? new Profile(m_board, id) : nullptr;
        return result;
    }

    // Holds a reference on the callback until it is replaced; a null callback
    // also waits for a pending confirmation to finish.
    HRESULT SetCallback(IDeckLinkProfileCallback* callback) override
    {
        const HRESULT result = m_board->result(callback ? "IDeckLinkProfileManager::SetCallback"
                                                        : "IDeckLinkProfileManager::SetCallback(null)", S_OK);
        if (result != S_OK) return result;
        // Joined before the mutex is taken, since the activation thread needs it to finish. The
        // old callback is still registered here and receives the pending confirmation.
        if (!callback && m_board->activation.joinable()) m_board->activation.join();
        // Taken before the previous one is released, so registering the same callback again cannot
        // drop its count to zero.
        if (callback) callback->AddRef();
        IDeckLinkProfileCallback* previous = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_board->mutex);
            previous = m_board->profileCallback;
            m_board->profileCallback = callback;
        }
        if (previous) previous->Release();
        return result;
    }

  private:
    const std::shared_ptr<BoardState> m_board;
};

} // namespace

IDeckLinkProfileAttributes* makeProfileAttributes(std::shared_ptr<BoardState> board)
{
    return new ProfileAttributes(std::move(board));
}

IDeckLinkProfileManager* makeProfileManager(std::shared_ptr<BoardState> board)
{
    return new ProfileManager(std::move(board));
}

} // namespace DeckLinkStandIn
