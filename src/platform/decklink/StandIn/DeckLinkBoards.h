#ifndef DECKLINK_STANDIN_DECKLINKBOARDS_H
#define DECKLINK_STANDIN_DECKLINKBOARDS_H

#include <DeckLinkAPI.h>

#include <cstdint>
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

    // Scheduled playback: frame periods go by this many times faster than the
    // mode's rate; with holdPlayback none goes by until stepPlayback.
    double playbackSpeed = 1.0;
    bool holdPlayback = false;
    // The n-th completion (from 0) reports this result instead of its own.
    std::map<size_t, BMDOutputFrameCompletionResult> completionResults;
    // Seconds each ScheduleVideoFrame takes before it returns.
    double scheduleCallSeconds = 0.0;
};

// A frame the board played (or completed without playing: dropped, flushed).
struct PlayedFrame
{
    BMDTimeValue displayTime;
    BMDTimeValue duration;
    BMDTimeScale timeScale;
    BMDOutputFrameCompletionResult result;
    BMDFrameFlags flags;
    long rowBytes;
    // The frame's memory when it was played, rows as stored; empty when not played.
    std::vector<uint8_t> bytes;
    // The metadata values set on the frame ('hdrx' and the others) when it was played.
    std::map<uint32_t, double> metadata;
    // The memory of the right-eye frame its 3D extension gave; empty without one.
    std::vector<uint8_t> rightEye;
};

// Audio handed to the board: where on its timeline and what.
struct ScheduledAudio
{
    BMDTimeValue streamTime;
    uint32_t sampleFrames;
    BMDTimeScale timeScale;
    std::vector<uint8_t> bytes;
};

// Replaces the boards every later iterator lists.
void setBoards(const std::vector<BoardScript>& boards);
// The profile a board has now (after any confirmed activation).
BMDProfileID activeProfile(size_t board);
// Calls made on the boards, "Interface::Method(arguments)" in order; a call
// made from a board's driver thread ends in " [driver thread]".
std::vector<std::string> calls();
void clearCalls();

// Objects handed out and not yet released to zero, of one interface kind
// ("IDeckLinkOutput") or of all kinds.
int liveObjects(const std::string& kind);
int liveObjects();
// The video frames alive now, oldest first, each with a reference the caller
// releases. Call it while no other thread releases frames.
std::vector<IDeckLinkMutableVideoFrame*> liveVideoFrames();

// What a board's scheduled playback did since video output was last enabled.
std::vector<PlayedFrame> playedFrames(size_t board);
std::vector<ScheduledAudio> scheduledAudio(size_t board);
// Stops or restarts the passing of frame periods (playback itself goes on).
void holdPlayback(size_t board, bool hold);
// Lets `periods` frame periods of a held board go by and waits, at most ten
// seconds, until their completions have been called back; false when they
// were not (no playback running).
bool stepPlayback(size_t board, size_t periods);

// Makes the framework folder under root (as CoreFoundation's stand-in
// resolves it) with this library inside, so a plug-in can load it.
void installFramework(const std::string& root);

} // namespace DeckLinkStandIn

#endif
