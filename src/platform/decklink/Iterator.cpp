/*
 * Walks the scripted boards, starting from the library's exported entry point. The list is copied
 * when the iterator is made, so a later setBoards does not disturb a walk in progress.
 */
#include "Counted.h"
#include "Fakes.h"

namespace DeckLinkStandIn {

namespace {

class Iterator : public Counted<IDeckLinkIterator>
{
  public:
    Iterator() : Counted("IDeckLinkIterator", IID_IDeckLinkIterator), m_boards(boards()) {}

    HRESULT Next(IDeckLink** board) override
    {
        if (!board) return E_INVALIDARG;
        // The end repeats: further calls keep giving null and S_FALSE.
        if (m_next == m_boards.size())
        {
            *board = nullptr;
            return S_FALSE;
        }
        *board = makeBoard(m_boards[m_next++]);
        return S_OK;
    }

  private:
    const std::vector<std::shared_ptr<BoardState>> m_boards;
    size_t m_next = 0;
};

} // namespace

} // namespace DeckLinkStandIn

extern "C" __attribute__((visibility("default"))) IDeckLinkIterator* CreateDeckLinkIteratorInstance_0004()
{
    return new DeckLinkStandIn::Iterator;
}
