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
        if (iid == IID_IDeckLinkOutput)
        {
            const HRESULT result = m_board->result("IDeckLink::QueryInterface(IDeckLinkOutput)",
                                                   m_board->script.hasOutput ? S_OK : E_NOINTERFACE);
            if (result == S_OK) *out = makeOutput(m_board);
            return result;
        }
        if (iid == IID_IDeckLinkConfiguration)
        {
            const HRESULT result = m_board->result("IDeckLink::QueryInterface(IDeckLinkConfiguration)",
                                                   m_board->script.hasConfiguration ? S_OK : E_NOINTERFACE);
            if (result == S_OK) *out = makeConfiguration(m_board);
            return result;
        }
        if (iid == IID_IDeckLinkProfileAttributes)
        {
            const HRESULT result = m_board->result("IDeckLink::QueryInterface(IDeckLinkProfileAttributes)", S_OK);
            if (result == S_OK) *out = makeProfileAttributes(m_board);
            return result;
        }
        if (iid == IID_IDeckLinkProfileManager)
        {
            const HRESULT result = m_board->result("IDeckLink::QueryInterface(IDeckLinkProfileManager)", S_OK);
            if (result == S_OK) *out = makeProfileManager(m_board);
            return result;
        }
        return Counted::QueryInterface(iid, out);
    }

    HRESULT GetDisplayName(CFStringRef* name) override
    {
        const HRESULT result = m_board->result("IDeckLink::GetDisplayName", S_OK);
        if (name) *name = result == S_OK ? CFStringCreateWithCString(nullptr, m_board->script.name.c_str(), 0) : nullptr;
        return result;
    }

  private:
    const std::shared_ptr<BoardState> m_board;
};

} // namespace

IDeckLink* makeBoard(std::shared_ptr<BoardState> board)
{
    return new Board(std::move(board));
}

} // namespace DeckLinkStandIn
