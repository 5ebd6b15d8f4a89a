/*
 * Gives a fake its IUnknown part. An object starts with one reference, owned by whoever made it,
 * answers queries for its own interface and IUnknown, and deletes itself when the last reference
 * goes; the census follows its lifetime.
 */
#ifndef DECKLINK_COUNTED_H
#define DECKLINK_COUNTED_H

#include <DeckLinkAPI.h>

#include <atomic>
#include <string>

namespace DeckLinkStandIn {

void objectMade(const std::string& kind);
void objectGone(const std::string& kind);

// A fake object's reference count, with its kind in the census while it lives.
template <class Interface> class Counted : public Interface
{
  public:
    Counted(const char* kind, REFIID iid) : m_kind(kind), m_iid(iid) { objectMade(m_kind); }
    ~Counted() override { objectGone(m_kind); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (!out) return E_INVALIDARG;
        if (iid == m_iid || iid == IID_IUnknown)
        {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // Kept in a local because the members are gone after delete; the atomic decrement lets
        // just one caller see 0.
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

  private:
    std::atomic<ULONG> m_references{1};
    const std::string m_kind;
    const REFIID m_iid;
};

} // namespace DeckLinkStandIn

#endif
