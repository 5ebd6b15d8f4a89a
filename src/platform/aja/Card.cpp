// The stand-in board: each call is logged with its arguments on the board it
// was opened on, answers from the board's script and keeps what it is told.
// Each call holds the boards' lock, as the interrupt clock reads them.
#include "CardLog.h"

#include <stdexcept>

namespace NTV2Script {
// Answers card calls from the state of a scripted board, which the card refers to by the index
// m_board; a negative index means not open. A typical call takes lockBoards(), finds its channel
// with channelState(), lets logged() record it and decide whether it succeeds, and only then reads
// or writes the state. Setters that keep a value feed the matching getters, while others leave
// nothing but their log line. The state belongs to the board and not the card, so two cards opened
// on one board see each other's changes.
void countScan();
}

// Takes the pointer and its size in bytes as given; no bytes are read or moved here, and the
// result is true for a null buffer as well.
bool AUTOCIRCULATE_TRANSFER::SetVideoBuffer(ULWord* buffer, ULWord bytes)
{
    acVideoBuffer = buffer;
    acVideoBytes = bytes;
    return true;
}

// Works like SetVideoBuffer() for the sound; the two buffers are set independently and in either
// order.
bool AUTOCIRCULATE_TRANSFER::SetAudioBuffer(ULWord* buffer, ULWord bytes)
{
    acAudioBuffer = buffer;
    acAudioBytes = bytes;
    return true;
}

bool AUTOCIRCULATE_TRANSFER::SetFrameBufferFormat(NTV2FrameBufferFormat format)
{
    acFrameBufferFormat = format;
    return true;
}

CNTV2Card::CNTV2Card() = default;

// Opening by number has three outcomes without a usable card: an index past the last board or a
// board with opens unset leaves the card closed, for IsOpen() to tell, while throwsWhenOpened
// raises an exception. The string argument is ignored, and nothing is logged.
CNTV2Card::CNTV2Card(UWord index, const std::string&)
{
    if (index >= NTV2Script::boards().size()) return;
    const NTV2Script::Board& board = NTV2Script::board(index);
    // Tested before opens, so a board with throwsWhenOpened set throws whatever opens says.
    if (board.throwsWhenOpened) throw std::runtime_error("board " + board.name + " failed to open");
    if (board.opens) m_board = index;
}

CNTV2Card::~CNTV2Card() = default;

// Every probe is counted, the failing one too: a caller that walks two boards until it gets false
// adds 3 to scanCalls(). On false the card is left as it was.
bool CNTV2DeviceScanner::GetDeviceAtIndex(ULWord index, CNTV2Card& card)
{
    NTV2Script::countScan();
    if (index >= NTV2Script::boards().size()) return false;
    // Attaches the card directly, without looking at opens or throwsWhenOpened as the constructor
    // does.
    card.m_board = int(index);
    return true;
}


bool CNTV2Card::IsOpen() const
{
    return m_board >= 0;
}

// Neither this nor GetDeviceID() goes through logged(), so they leave no trace in the log and
// cannot be forced to fail; a closed card gives an empty name.
std::string CNTV2Card::GetDisplayName()
{
    const auto lock = NTV2Script::lockBoards();
    return m_board >= 0 ? NTV2Script::board(size_t(m_board)).name : std::string();
}

NTV2DeviceID CNTV2Card::GetDeviceID()
{
    const auto lock = NTV2Script::lockBoards();
    return m_board >= 0 ? NTV2Script::board(size_t(m_board)).id : DEVICE_ID_NOTFOUND;
}

// An owner is the pair of application code and process, and code 0 marks a free board. Acquiring
// again as the same owner succeeds but is not counted, so a single release frees the board.
bool CNTV2Card::AcquireStreamForApplication(ULWord appCode, int32_t processID)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "AcquireStreamForApplication", appCode, processID)) return false;
    NTV2Script::Board& board = NTV2Script::board(size_t(m_board));
    // With owner code 5 and process 100, a request from code 5 and process 200 is refused, as both
    // parts must match.
    if (board.ownerCode != 0 && (board.ownerCode != appCode || board.ownerProcess != processID)) return false;
    board.ownerCode = appCode;
    board.ownerProcess = processID;
    return true;
}

// Only the exact owner pair can release; anyone else gets false and the owner stays.
bool CNTV2Card::ReleaseStreamForApplication(ULWord appCode, int32_t processID)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "ReleaseStreamForApplication", appCode, processID)) return false;
    NTV2Script::Board& board = NTV2Script::board(size_t(m_board));
    if (board.ownerCode != appCode || board.ownerProcess != processID) return false;
    board.ownerCode = 0;
    board.ownerProcess = 0;
    return true;
}

// When the result is false, mode keeps the caller's value, as with the other getters here that
// return through a reference.
bool CNTV2Card::GetEveryFrameServices(NTV2EveryFrameTaskMode& mode)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "GetEveryFrameServices")) return false;
    mode = NTV2Script::board(size_t(m_board)).taskMode;
    return true;
}

bool CNTV2Card::SetEveryFrameServices(NTV2EveryFrameTaskMode mode)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "SetEveryFrameServices", mode)) return false;
    NTV2Script::board(size_t(m_board)).taskMode = mode;
    return true;
}

bool CNTV2Card::IsChannelEnabled(NTV2Channel channel, bool& enabled)
{
    const auto lock = NTV2Script::lockBoards();
    // The pointer leads into the board's own channel list, so it is good only while the lock above
    // is held.
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    // logged() stands first so that a call with a channel the board lacks is still written to the
    // log before it fails.
    if (!NTV2Script::logged(m_board, "IsChannelEnabled", channel) || !state) return false;
    enabled = state->enabled;
    return true;
}

bool CNTV2Card::EnableChannel(NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    // A forced failure returns here, before the state changes, so IsChannelEnabled() goes on
    // giving the old value.
    if (!NTV2Script::logged(m_board, "EnableChannel", channel) || !state) return false;
    state->enabled = true;
    return true;
}

bool CNTV2Card::DisableChannel(NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    if (!NTV2Script::logged(m_board, "DisableChannel", channel) || !state) return false;
    state->enabled = false;
    return true;
}

bool CNTV2Card::GetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat& format)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    if (!NTV2Script::logged(m_board, "GetFrameBufferFormat", channel) || !state) return false;
    format = state->frameBufferFormat;
    return true;
}

// Only the pixel format is kept for GetFrameBufferFormat(); the retail, HDR, colorimetry and
// luminance arguments are found in the log line alone.
bool CNTV2Card::SetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat format, bool ajaRetail, int hdrType,
                                     int colorimetry, int luminance)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    if (!NTV2Script::logged(m_board, "SetFrameBufferFormat", channel, format, ajaRetail, hdrType, colorimetry, luminance) ||
        !state)
        return false;
    state->frameBufferFormat = format;
    return true;
}

bool CNTV2Card::GetVideoFormat(NTV2VideoFormat& format, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    if (!NTV2Script::logged(m_board, "GetVideoFormat", channel) || !state) return false;
    format = state->videoFormat;
    return true;
}

// The log keeps the argument order, with the format first and the channel last. On the first
// board's channel 0 the new format also changes the period of the interrupt clock, which reads it
// in interruptSeconds().
bool CNTV2Card::SetVideoFormat(NTV2VideoFormat format, bool ajaRetail, bool keepVanc, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, channel);
    if (!NTV2Script::logged(m_board, "SetVideoFormat", format, ajaRetail, keepVanc, channel) || !state) return false;
    state->videoFormat = format;
    return true;
}

bool CNTV2Card::GetSDIOutVPID(ULWord& a, ULWord& b, UWord output)
{
    const auto lock = NTV2Script::lockBoards();
    // The SDI output number is used as a channel index, so output 1 shares its state record with
    // channel 1.
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, output);
    if (!NTV2Script::logged(m_board, "GetSDIOutVPID", output) || !state) return false;
    a = state->vpidA;
    b = state->vpidB;
    return true;
}

bool CNTV2Card::SetSDIOutVPID(ULWord a, ULWord b, UWord output)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, output);
    if (!NTV2Script::logged(m_board, "SetSDIOutVPID", a, b, output) || !state) return false;
    state->vpidA = a;
    state->vpidB = b;
    return true;
}

// Only logged, with no channelState() lookup, so a channel number the board lacks does not make it
// fail.
bool CNTV2Card::SetFrameBufferOrientation(NTV2Channel channel, int orientation)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetFrameBufferOrientation", channel, orientation);
}

bool CNTV2Card::SetVideoLimiting(NTV2VideoLimiting limiting)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "SetVideoLimiting", limiting)) return false;
    // Limiting is kept once for the board, not for each channel.
    NTV2Script::board(size_t(m_board)).limiting = limiting;
    return true;
}

bool CNTV2Card::ClearRouting()
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "ClearRouting");
}

bool CNTV2Card::SetReference(NTV2ReferenceSource source, bool ajaRetail)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetReference", source, ajaRetail);
}

bool CNTV2Card::GetVANCMode(NTV2VANCMode& mode, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "GetVANCMode", channel)) return false;
    // A fixed answer: VANC is reported off for any channel, and the keepVanc flag given to
    // SetVideoFormat() does not alter it.
    mode = NTV2_VANCMODE_OFF;
    return true;
}

bool CNTV2Card::GetStandard(NTV2Standard& standard, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "GetStandard", channel)) return false;
    // Comes from the board's script. It is the same for every channel and does not follow
    // SetVideoFormat(), so a test that needs the two to agree must set both.
    standard = NTV2Script::board(size_t(m_board)).standard;
    return true;
}

bool CNTV2Card::SetSDITransmitEnable(NTV2Channel channel, bool enable)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetSDITransmitEnable", channel, enable);
}

bool CNTV2Card::SetSDIOutRGBLevelAConversion(UWord output, bool enable)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetSDIOutRGBLevelAConversion", output, enable);
}

bool CNTV2Card::GetSDIOutRGBLevelAConversion(UWord output, bool& enabled)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "GetSDIOutRGBLevelAConversion", output)) return false;
    // Reported as off whatever SetSDIOutRGBLevelAConversion() was given, since that call keeps
    // only a log line.
    enabled = false;
    return true;
}

bool CNTV2Card::SetSDIOut3GEnable(UWord output, bool enable)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetSDIOut3GEnable", output, enable);
}

bool CNTV2Card::SetSDIOut3GbEnable(UWord output, bool enable)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetSDIOut3GbEnable", output, enable);
}

bool CNTV2Card::SetDualLinkOutputEnable(bool enable)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetDualLinkOutputEnable", enable);
}

bool CNTV2Card::SetTsiFrameEnable(bool enable, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetTsiFrameEnable", enable, channel);
}

bool CNTV2Card::SetColorSpaceMatrixSelect(NTV2ColorSpaceMatrixType matrix, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetColorSpaceMatrixSelect", matrix, channel);
}

bool CNTV2Card::SetColorSpaceRGBBlackRange(int range, NTV2Channel channel)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetColorSpaceRGBBlackRange", range, channel);
}

// The audio system number picks the channel record, so system 0 keeps its channel count and rate
// beside the video state of channel 0.
bool CNTV2Card::SetNumberAudioChannels(ULWord count, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, system);
    if (!NTV2Script::logged(m_board, "SetNumberAudioChannels", count, system) || !state) return false;
    state->audioChannels = count;
    return true;
}

bool CNTV2Card::GetNumberAudioChannels(ULWord& count, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, system);
    if (!NTV2Script::logged(m_board, "GetNumberAudioChannels", system) || !state) return false;
    count = state->audioChannels;
    return true;
}

bool CNTV2Card::SetAudioRate(NTV2AudioRate rate, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    NTV2Script::ChannelState* state = NTV2Script::channelState(m_board, system);
    if (!NTV2Script::logged(m_board, "SetAudioRate", rate, system) || !state) return false;
    state->audioRate = rate;
    return true;
}

// No size is kept and the system number is not checked; a test sees the call through callsNamed()
// only.
bool CNTV2Card::SetAudioBufferSize(NTV2AudioBufferSize size, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetAudioBufferSize", size, system);
}

bool CNTV2Card::SetSDIOutputAudioSystem(NTV2Channel channel, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetSDIOutputAudioSystem", channel, system);
}

bool CNTV2Card::SetSDIOutputDS2AudioSystem(NTV2Channel channel, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetSDIOutputDS2AudioSystem", channel, system);
}

bool CNTV2Card::SetAudioLoopBack(NTV2AudioLoopBack mode, NTV2AudioSystem system)
{
    const auto lock = NTV2Script::lockBoards();
    return NTV2Script::logged(m_board, "SetAudioLoopBack", mode, system);
}

// Arguments are logged as numbers, so true gives the line EnableHDMIHDR(1). A test can force that
// exact line, or the bare name to cover both values; the exact line is looked up first.
bool CNTV2Card::EnableHDMIHDR(bool enable)
{
    const auto lock = NTV2Script::lockBoards();
    if (!NTV2Script::logged(m_board, "EnableHDMIHDR", enable)) return false;
    NTV2Script::board(size_t(m_board)).hdrEnabled = enable;
    return true;
}

bool CNTV2Card::SetHDRData(const HDRFloatValues& values)
{
    const auto lock = NTV2Script::lockBoards();
    // The log line shows just these three values, though the whole set is stored below. Two calls
    // that differ elsewhere therefore log the same text and get the same forced result.
    if (!NTV2Script::logged(m_board, "SetHDRData", values.redPrimaryX, values.redPrimaryY, values.maxMasteringLuminance))
        return false;
    NTV2Script::board(size_t(m_board)).hdr = values;
    return true;
}
