#ifndef NTV2_SCRIPTEDBOARDS_H
#define NTV2_SCRIPTEDBOARDS_H

#include <ntv2/Card.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Tests describe the boards this stand-in pretends to find, then read what
// each board was told. Boards are process-wide, like real hardware.
namespace NTV2Script {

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
    // Every call made on the board: "Name(arg, arg, ...)".
    std::vector<std::string> log;
};

// Replaces the boards (and empties the scan count).
void setBoards(const std::vector<Board>& boards);
std::vector<Board>& boards();
Board& board(size_t index);
// How many times the scanner was asked for a board.
size_t scanCalls();
// Log lines of a board that start with `name` followed by "(".
std::vector<std::string> callsNamed(size_t index, const std::string& name);

} // namespace NTV2Script

#endif
