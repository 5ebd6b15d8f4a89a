#ifndef DECKLINK_STANDIN_DECKLINKBOARDS_H
#define DECKLINK_STANDIN_DECKLINKBOARDS_H

#include <DeckLinkAPI.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// How a test scripts the boards the framework lists and observes what is
// left of the objects it handed out.
namespace DeckLinkStandIn {

struct DisplayModeScript
{
    BMDDisplayMode mode;
    long width;
    long height;
    BMDTimeValue frameDuration;
    BMDTimeScale timeScale;
};

struct BoardScript
{
    std::string name = "DeckLink Stand-in";
    bool hasOutput = true;
    bool hasConfiguration = true;
    // Whether DoesSupportVideoMode reports a combination supported; unset: all are.
    std::function<bool(BMDDisplayMode, BMDPixelFormat, BMDSupportedVideoModeFlags)> supports;
    std::vector<DisplayModeScript> displayModes;
    BMDProfileID activeProfile = bmdProfileOneSubDeviceHalfDuplex;
    // Seconds after SetActive before the change is confirmed; negative: never.
    double activationDelay = 0.0;
    // "Interface::Method" -> the result that call returns instead of its own.
    std::map<std::string, HRESULT> forcedResults;
};

// Replaces the boards every later iterator lists.
void setBoards(const std::vector<BoardScript>& boards);
// The profile a board has now (after any confirmed activation).
BMDProfileID activeProfile(size_t board);
// Calls made on the boards, "Interface::Method(arguments)" in order.
std::vector<std::string> calls();
void clearCalls();

// Objects handed out and not yet released to zero, of one interface kind
// ("IDeckLinkOutput") or of all kinds.
int liveObjects(const std::string& kind);
int liveObjects();
// The video frames alive now, oldest first, each with a reference the caller
// releases. Call it while no other thread releases frames.
std::vector<IDeckLinkMutableVideoFrame*> liveVideoFrames();

// Makes the framework folder under root (as CoreFoundation's stand-in
// resolves it) with this library inside, so a plug-in can load it.
void installFramework(const std::string& root);

} // namespace DeckLinkStandIn

#endif
