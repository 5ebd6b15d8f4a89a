#ifndef DECKLINK_BOARDSTATE_H
#define DECKLINK_BOARDSTATE_H

#include "Playback.h"
#include "StandIn/DeckLinkBoards.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace DeckLinkStandIn {

// One scripted board as the fakes see it: its script and what changes on it.
struct BoardState
{
    explicit BoardState(BoardScript board) : script(std::move(board)), activeProfile(script.activeProfile) {}
    ~BoardState();

    // Logs call with its arguments ("(a,b)") and returns the result forced
    // for call, or its own when none is.
    HRESULT result(const std::string& call, HRESULT own, const std::string& arguments = "") const;

    const BoardScript script;
    std::mutex mutex;
    BMDProfileID activeProfile;
    IDeckLinkProfileCallback* profileCallback = nullptr;
    std::thread activation;
    Playback playback{script};
};

std::vector<std::shared_ptr<BoardState>> boards();
void logCall(const std::string& call);

} // namespace DeckLinkStandIn

#endif
