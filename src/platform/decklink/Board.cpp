/*
 * Presents one scripted board as an IDeckLink, the object from which a caller reaches the board's
 * other interfaces. A query for one of them makes a new object around the same BoardState, so they
 * share script and state. The script decides whether output and configuration exist, and a forced
 * result can override that.
 */
#include "Counted.h"
#include "Fakes.h"

namespace DeckLinkStandIn {

namespace {

class Board : public Counted<IDeckLink>
{
  public:
    explicit Board(std::shared_ptr<BoardState> board) : Counted("IDeckLink", IID_IDeckLink), m_board(std::move(board)) {}

    HRESULT QueryInterface(REFIID iid, LPVOID* out) override
    {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        const BoardScript& script = m_board->script;
        if (iid == IID_IDeckLinkOutput)
            return hand("IDeckLinkOutput", script.hasOutput, out, makeOutput);
        if (iid == IID_IDeckLinkConfiguration)
            return hand("IDeckLinkConfiguration", script.hasConfiguration, out, makeConfiguration);
        if (iid == IID_IDeckLinkProfileAttributes)
            return hand("IDeckLinkProfileAttributes", true, out, makeProfileAttributes);
        if (iid == IID_IDeckLinkProfileManager)
            return hand("IDeckLinkProfileManager", true, out, makeProfileManager);
        // IDeckLink and IUnknown are answered by this object itself, with one more reference and
        // no log entry.
        return Counted::QueryInterface(iid, out);
    }

    HRESULT GetDisplayName(CFStringRef* name) override
    {
        const HRESULT result = m_board->result("IDeckLink::GetDisplayName", S_OK);
        // The caller owns the new string and releases it with CFRelease.
        if (name) *name = result == S_OK ? CFStringCreateWithCString(nullptr, m_board->script.name.c_str(), 0) : nullptr;
        return result;
    }

  private:
    // Hands out a new interface of the board when it has one and no other result is forced.
    template <class Interface>
    HRESULT hand(const std::string& kind, bool has, LPVOID* out, Interface* (*make)(std::shared_ptr<BoardState>))
    {
        // The kind is part of the key: "IDeckLink::QueryInterface(IDeckLinkOutput)" can be forced
        // to fail while other queries still work.
        const HRESULT result = m_board->result("IDeckLink::QueryInterface(" + kind + ")", has ? S_OK : E_NOINTERFACE);
        if (result == S_OK) *out = make(m_board);
        return result;
    }

    const std::shared_ptr<BoardState> m_board;
};

} // namespace

IDeckLink* makeBoard(std::shared_ptr<BoardState> board)
{
    return new Board(std::move(board));
}

} // namespace DeckLinkStandIn
