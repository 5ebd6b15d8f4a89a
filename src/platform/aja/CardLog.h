// The stand-in card's bookkeeping, shared by the files of its calls.
#ifndef NTV2_CARDLOG_H
#define NTV2_CARDLOG_H

#include <ntv2/Card.h>
#include <ntv2/ScriptedBoards.h>

#include <sstream>

namespace NTV2Script {

inline void join(std::ostringstream&) {}

template <typename First, typename... Rest> void join(std::ostringstream& text, const First& first, const Rest&... rest)
{
    text << +first;
    if (sizeof...(rest) > 0) text << ", ";
    join(text, rest...);
}

// Logs the call on the card's board and gives its scripted result: false when
// the card is not open or the test forced it.
template <typename... Args> bool logged(int boardIndex, const char* name, const Args&... args)
{
    if (boardIndex < 0) return false;
    std::unique_lock<std::recursive_mutex> lock = lockBoards();
    Board& board = NTV2Script::board(size_t(boardIndex));
    std::ostringstream text;
    text << name << "(";
    join(text, args...);
    text << ")";
    board.log.push_back(text.str());
    auto forced = board.forced.find(text.str());
    if (forced == board.forced.end()) forced = board.forced.find(name);
    return forced == board.forced.end() || forced->second;
}

inline ChannelState* channelState(int boardIndex, int channel)
{
    if (boardIndex < 0 || channel < 0) return nullptr;
    std::vector<ChannelState>& channels = board(size_t(boardIndex)).channels;
    return size_t(channel) < channels.size() ? &channels[size_t(channel)] : nullptr;
}

} // namespace NTV2Script

#endif
