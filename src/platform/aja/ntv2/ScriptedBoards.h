#ifndef NTV2_SCRIPTEDBOARDS_H
#define NTV2_SCRIPTEDBOARDS_H

#include <ntv2/Card.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Tests describe the boards this stand-in pretends to find, then read what
// each board was told. Boards are process-wide, like real hardware.
namespace NTV2Script {

// One frame as the board holds it: the bytes of a transfer's video and audio.
struct BoardFrame
{
    std::vector<uint8_t> video;
    std::vector<int32_t> audio;
};

// One vertical interrupt's output of a channel; a board that ran dry repeats
// its last frame.
struct PlayedFrame
{
    std::shared_ptr<const BoardFrame> frame;
    bool repeat = false;
};

struct ChannelState
{
    bool enabled = false;
    NTV2VideoFormat videoFormat = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat frameBufferFormat = NTV2_FBF_INVALID;
    ULWord vpidA = 0;
    ULWord vpidB = 0;
    NTV2AutoCirculateState autoCirculate = NTV2_AUTOCIRCULATE_DISABLED;
    ULWord audioChannels = 0;
    NTV2AudioRate audioRate = NTV2_AUDIO_48K;
    // AutoCirculate: the frames waiting in the channel's block (at most
    // blockSize), and what the interrupts played out.
    ULWord blockSize = 0;
    std::deque<std::shared_ptr<const BoardFrame>> queued;
    std::vector<PlayedFrame> played;
};

struct Features
{
    UWord channels = 4;
    UWord outputs = 4;
    UWord hdmiOutputs = 1;
    UWord hdmiVersion = 2;
    bool bidirectionalSDI = false;
    bool converter = true; // colour-space converter
    bool downConverter4K = false;
    bool dualLink = true;
    bool out3G = true;
    bool hdmiStereo = false;
    bool hdrOut = false;
    bool mux425 = false;
    bool video8K = false;
    UWord audioChannels = 16;
    bool audio96K = false;
    UWord frameStores = 4;
    std::set<NTV2VideoFormat> videoFormats;        // every format of the tables when empty
    std::set<NTV2FrameBufferFormat> bufferFormats; // every format when empty
};

struct Board
{
    std::string name = "Board";
    NTV2DeviceID id = NTV2DeviceID(0x10000);
    Features features;
    bool opens = true;
    // Opening it throws, as a failing system call inside the library would.
    bool throwsWhenOpened = false;
    // Held by another application: code and process (0: free).
    ULWord ownerCode = 0;
    int32_t ownerProcess = 0;
    NTV2EveryFrameTaskMode taskMode = NTV2_STANDARD_TASKS;
    std::vector<ChannelState> channels = std::vector<ChannelState>(8);
    NTV2VideoLimiting limiting = NTV2_VIDEOLIMITING_LEGALSDI;
    bool hdrEnabled = false;
    HDRFloatValues hdr;
    NTV2Standard standard = NTV2_STANDARD_1080;
    // A call named here, by name or as logged with its arguments, returns the
    // given result instead of true.
    std::map<std::string, bool> forced;
    // Every call made on the board: "Name(arg, arg, ...)"; status queries
    // and interrupt waits are not logged (the transfer thread polls them).
    std::vector<std::string> log;
    // The routing: input crosspoint -> the output crosspoint connected to it.
    std::map<NTV2InputCrosspointID, NTV2OutputCrosspointID> crosspoints;
};

// Replaces the boards (and empties the scan count).
void setBoards(const std::vector<Board>& boards);
std::vector<Board>& boards();
Board& board(size_t index);
// How many times the scanner was asked for a board.
size_t scanCalls();
// Log lines of a board that start with `name` followed by "(".
std::vector<std::string> callsNamed(size_t index, const std::string& name);

// The boards are shared with the transfer thread and the interrupt clock:
// hold this while reading them as they run.
std::unique_lock<std::recursive_mutex> lockBoards();
// What channel `channel` of a board played out so far (a copy).
std::vector<PlayedFrame> played(size_t index, size_t channel);

// Vertical interrupts come from a clock thread at the rate of the video
// format of board 0's first channel (60 Hz when it has none), multiplied by
// the speed. A held clock gives interrupts only through stepClock.
void setClockSpeed(double speed);
void holdClock(bool hold);
// Gives `count` interrupts now, on the calling thread.
void stepClock(size_t count);
// Interrupts given since the process started.
unsigned long long interrupts();
// Blocks until `count` more interrupts have come; false after `seconds` without.
bool waitForInterrupts(unsigned long long count, double seconds);

} // namespace NTV2Script

#endif
