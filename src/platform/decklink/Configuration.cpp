/*
 * Accepts every setting without storing it: a call is logged with its arguments and succeeds
 * unless the script forces another result.
 */
#include "Counted.h"
#include "Fakes.h"

#include <sstream>

namespace DeckLinkStandIn {

namespace {

// Settings are only logged: "IDeckLinkConfiguration::SetInt(id,value)", in hexadecimal.
class Configuration : public Counted<IDeckLinkConfiguration>
{
  public:
    explicit Configuration(std::shared_ptr<BoardState> board)
        : Counted("IDeckLinkConfiguration", IID_IDeckLinkConfiguration), m_board(std::move(board))
    {
    }

    HRESULT SetFlag(BMDDeckLinkConfigurationID id, bool value) override
    {
        return m_board->result("IDeckLinkConfiguration::SetFlag", S_OK, arguments(id, value));
    }
    HRESULT SetInt(BMDDeckLinkConfigurationID id, int64_t value) override
    {
        return m_board->result("IDeckLinkConfiguration::SetInt", S_OK, arguments(id, value));
    }

  private:
    // "(id,value)" in hexadecimal.
    static std::string arguments(uint32_t id, int64_t value)
    {
        // SetInt(0x766f696f, 0x626c6163) gives "(766f696f,626c6163)". A flag widens to 1 or 0, and
        // -1 prints as sixteen f digits, since hexadecimal output shows the bits of the 64-bit
        // value.
        std::ostringstream text;
        text << "(" << std::hex << id << "," << value << ")";
        return text.str();
    }

    const std::shared_ptr<BoardState> m_board;
};

} // namespace

IDeckLinkConfiguration* makeConfiguration(std::shared_ptr<BoardState> board)
{
    return new Configuration(std::move(board));
}

} // namespace DeckLinkStandIn
