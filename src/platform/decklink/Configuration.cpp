#include "Counted.h"
#include "Fakes.h"

#include <sstream>

namespace DeckLinkStandIn {

namespace {

// Settings are only logged: "IDeckLinkConfiguration::SetInt(id,value)".
class Configuration : public Counted<IDeckLinkConfiguration>
{
  public:
    explicit Configuration(std::shared_ptr<BoardState> board)
        : Counted("IDeckLinkConfiguration", IID_IDeckLinkConfiguration), m_board(std::move(board))
    {
    }

    HRESULT SetFlag(BMDDeckLinkConfigurationID id, bool value) override
    {
        logSetting("SetFlag", id, value);
        return m_board->result("IDeckLinkConfiguration::SetFlag", S_OK);
    }
    HRESULT SetInt(BMDDeckLinkConfigurationID id, int64_t value) override
    {
        logSetting("SetInt", id, value);
        return m_board->result("IDeckLinkConfiguration::SetInt", S_OK);
    }

  private:
    static void logSetting(const char* call, uint32_t id, int64_t value)
    {
        std::ostringstream line;
        line << "IDeckLinkConfiguration::" << call << "(" << std::hex << id << "," << value << ")";
        logCall(line.str());
    }

    const std::shared_ptr<BoardState> m_board;
};

} // namespace

IDeckLinkConfiguration* makeConfiguration(std::shared_ptr<BoardState> board)
{
    return new Configuration(std::move(board));
}

} // namespace DeckLinkStandIn
