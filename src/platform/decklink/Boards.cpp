/*
 * Keeps the process-wide records of the fake boards: the scripted boards, the log of calls and the
 * count of live objects, all guarded by one mutex. setBoards fills the list that iterators and the
 * functions taking a board index read, and the fakes report their calls through
 * BoardState::result. installFramework makes this library loadable under the framework's path.
 */
#include "BoardState.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

namespace DeckLinkStandIn {

namespace {

// Not recursive, so no function may call logCall, boards or the census functions while holding it.
std::mutex scriptMutex;
std::vector<std::shared_ptr<BoardState>> scripted;
std::vector<std::string> logged;
std::map<std::string, int> census;

} // namespace

BoardState::~BoardState()
{
    // Destroying a thread that is still joinable would end the process.
    if (activation.joinable()) activation.join();
}

HRESULT BoardState::result(const std::string& call, HRESULT own, const std::string& arguments) const
{
    logCall(call + arguments);
    // Looks up the name without arguments, so one entry forces every call of that method, whatever
    // its arguments.
    const auto forced = script.forcedResults.find(call);
    return forced == script.forcedResults.end() ? own : forced->second;
}

void setBoards(const std::vector<BoardScript>& boards)
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    scripted.clear();
    for (const BoardScript& board : boards) scripted.push_back(std::make_shared<BoardState>(board));
}

std::vector<std::shared_ptr<BoardState>> boards()
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    // The copied pointers keep the boards alive after setBoards replaces the list.
    return scripted;
}

BMDProfileID activeProfile(size_t board)
{
    // at throws std::out_of_range for an index past the list.
    const std::shared_ptr<BoardState> state = boards().at(board);
    const std::lock_guard<std::mutex> lock(state->mutex);
    return state->activeProfile;
}

void logCall(const std::string& call)
{
    const std::string entry = onDriverThread() ? call + " [driver thread]" : call;
    const std::lock_guard<std::mutex> lock(scriptMutex);
    logged.push_back(entry);
}

std::vector<std::string> calls()
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    return logged;
}

void clearCalls()
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    logged.clear();
}

std::vector<PlayedFrame> playedFrames(size_t board)
{
    return boards().at(board)->playback.played();
}

std::vector<ScheduledAudio> scheduledAudio(size_t board)
{
    return boards().at(board)->playback.audio();
}

void holdPlayback(size_t board, bool hold)
{
    boards().at(board)->playback.hold(hold);
}

bool stepPlayback(size_t board, size_t periods)
{
    return boards().at(board)->playback.step(periods);
}

void objectMade(const std::string& kind)
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    ++census[kind];
}

void objectGone(const std::string& kind)
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    --census[kind];
}

int liveObjects(const std::string& kind)
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    const auto found = census.find(kind);
    // find, not [], keeps a query from adding an entry.
    return found == census.end() ? 0 : found->second;
}

int liveObjects()
{
    const std::lock_guard<std::mutex> lock(scriptMutex);
    int live = 0;
    for (const auto& kind : census) live += kind.second;
    return live;
}

void installFramework(const std::string& root)
{
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&installFramework), &self) || !self.dli_fname)
        throw std::runtime_error("cannot find the DeckLink stand-in library");
    std::string folder = root;
    for (const char* part : {"/Library", "/Frameworks", "/DeckLinkAPI.framework"})
    {
        folder += part;
        // The result is ignored since the folder may already exist; a real failure shows at
        // symlink.
        mkdir(folder.c_str(), 0755);
    }
    const std::string library = folder + "/DeckLinkAPI";
    // symlink fails when the name is taken, so an earlier link goes first.
    unlink(library.c_str());
    if (symlink(self.dli_fname, library.c_str()) != 0)
        throw std::runtime_error("cannot install the DeckLink stand-in framework in " + folder);
}

} // namespace DeckLinkStandIn
