// The stand-in's AutoCirculate engine: per channel a block of frames that
// transfers fill and the interrupt clock plays out.
#include "CardLog.h"

#include <cstring>

using NTV2Script::ChannelState;

namespace {

// The channel's state for a call that changes it, under the boards' lock.
ChannelState* circulating(int board, NTV2Channel channel)
{
    // May be null, so callers test the result before using it. They take the lock before the
    // lookup and hold it until they return, because the state is shared with other threads.
    return NTV2Script::channelState(board, channel);
}

} // namespace

bool CNTV2Card::AutoCirculateInitForOutput(NTV2Channel channel, UWord frameCount, NTV2AudioSystem audioSystem,
                                           ULWord options, UByte channelCount, UWord startFrame, UWord endFrame)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    // logged() stands first in the condition so that it runs even when the channel has no state.
    // If it returns false, the call fails before anything has changed. The other calls here follow
    // the same order.
    if (!NTV2Script::logged(m_board, "AutoCirculateInitForOutput", channel, frameCount, audioSystem, options,
                            channelCount, startFrame, endFrame) ||
        !state)
        return false;
    state->autoCirculate = NTV2_AUTOCIRCULATE_INIT;
    // This is the limit AutoCirculateTransfer checks: with a frameCount of 7, at most seven frames
    // wait at once. The start and end frames are only passed to logged().
    state->blockSize = frameCount;
    // Frames left from an earlier run are dropped, since this call is accepted in any state.
    state->queued.clear();
    return true;
}

bool CNTV2Card::AutoCirculateFlush(NTV2Channel channel, bool clearDroppedCount)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    if (!NTV2Script::logged(m_board, "AutoCirculateFlush", channel, clearDroppedCount) || !state) return false;
    // Only the waiting frames go. The channel's state and block size stay, so a running channel
    // goes on running and can be filled again.
    state->queued.clear();
    return true;
}

bool CNTV2Card::AutoCirculateStop(NTV2Channel channel, bool abort)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    if (!NTV2Script::logged(m_board, "AutoCirculateStop", channel, abort) || !state) return false;
    // Accepted in any state and effective at once, whether or not abort is set. From here on
    // transfers are refused until the channel is initialised again.
    state->autoCirculate = NTV2_AUTOCIRCULATE_DISABLED;
    state->queued.clear();
    return true;
}

bool CNTV2Card::AutoCirculateStart(NTV2Channel channel, ULWord64 startTime)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    // Starting works only straight from INIT, so a second start without a new initialisation
    // fails.
    if (!NTV2Script::logged(m_board, "AutoCirculateStart", channel, startTime) || !state ||
        state->autoCirculate != NTV2_AUTOCIRCULATE_INIT)
        return false;
    // The channel is not RUNNING yet, and AutoCirculatePause is refused for as long as it stays in
    // STARTING.
    state->autoCirculate = NTV2_AUTOCIRCULATE_STARTING;
    return true;
}

bool CNTV2Card::AutoCirculatePause(NTV2Channel channel, UWord atFrame)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    if (!NTV2Script::logged(m_board, "AutoCirculatePause", channel, atFrame) || !state ||
        state->autoCirculate != NTV2_AUTOCIRCULATE_RUNNING)
        return false;
    // The queue is left alone, so the frames are still there on resuming, and transfers are still
    // accepted while paused. atFrame has no effect on when the pause begins.
    state->autoCirculate = NTV2_AUTOCIRCULATE_PAUSED;
    return true;
}

bool CNTV2Card::AutoCirculateResume(NTV2Channel channel, bool clearDropCount)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    if (!NTV2Script::logged(m_board, "AutoCirculateResume", channel, clearDropCount) || !state ||
        state->autoCirculate != NTV2_AUTOCIRCULATE_PAUSED)
        return false;
    // Goes straight back to RUNNING without passing through STARTING again.
    state->autoCirculate = NTV2_AUTOCIRCULATE_RUNNING;
    return true;
}

bool CNTV2Card::AutoCirculateTransfer(NTV2Channel channel, AUTOCIRCULATE_TRANSFER& transfer)
{
    // The data is copied before the lock is taken, so other threads are not held up by a large
    // copy. Owning a copy also lets the caller reuse its buffers as soon as the call returns.
    auto frame = std::make_shared<NTV2Script::BoardFrame>();
    if (transfer.acVideoBuffer && transfer.acVideoBytes > 0)
    {
        const uint8_t* video = reinterpret_cast<const uint8_t*>(transfer.acVideoBuffer);
        frame->video.assign(video, video + transfer.acVideoBytes);
    }
    if (transfer.acAudioBuffer && transfer.acAudioBytes >= 4)
    {
        // Audio is kept in whole units of four bytes: 10 bytes give 2 elements, 8 bytes are copied
        // and the last 2 are dropped. Fewer than 4 bytes leave the audio empty.
        frame->audio.resize(transfer.acAudioBytes / 4);
        std::memcpy(frame->audio.data(), transfer.acAudioBuffer, frame->audio.size() * 4);
    }
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    if (!NTV2Script::logged(m_board, "AutoCirculateTransfer", channel, transfer.acVideoBytes, transfer.acAudioBytes) ||
        !state)
        return false;
    // INIT is included so that a caller can fill the queue before starting; in DISABLED a transfer
    // is refused.
    const bool accepting = state->autoCirculate == NTV2_AUTOCIRCULATE_INIT ||
                           state->autoCirculate == NTV2_AUTOCIRCULATE_STARTING ||
                           state->autoCirculate == NTV2_AUTOCIRCULATE_RUNNING ||
                           state->autoCirculate == NTV2_AUTOCIRCULATE_PAUSED;
    // A full queue refuses the new frame instead of pushing out an old one: with a block size of
    // 3, the fourth waiting frame gets false and its copy is discarded. The caller has to offer it
    // again later.
    if (!accepting || state->queued.size() >= state->blockSize) return false;
    state->queued.push_back(frame);
    return true;
}

bool CNTV2Card::AutoCirculateGetStatus(NTV2Channel channel, AUTOCIRCULATE_STATUS& status)
{
    std::unique_lock<std::recursive_mutex> lock = NTV2Script::lockBoards();
    ChannelState* state = circulating(m_board, channel);
    // Unlike the calls that change the channel, this one does not go through logged(). On failure
    // `status` is left untouched.
    if (!state) return false;
    status.acState = state->autoCirculate;
    status.acBufferLevel = ULWord(state->queued.size());
    return true;
}

bool CNTV2Card::WaitForOutputVerticalInterrupt(NTV2Channel, UWord count)
{
    // With a negative board number the call fails at once instead of waiting. The channel is not
    // used, so the wait is the same for each of them.
    if (m_board < 0) return false;
    return NTV2Script::waitForInterrupts(count, 0.1);
}

bool CNTV2Card::SubscribeOutputVerticalEvent(NTV2Channel channel)
{
    // Changes no channel state; the result is simply that of logged().
    return NTV2Script::logged(m_board, "SubscribeOutputVerticalEvent", channel);
}

bool CNTV2Card::GetSmpte372(ULWord& enabled, NTV2Channel channel)
{
    if (!NTV2Script::logged(m_board, "GetSmpte372", channel)) return false;
    // Reported as off for every channel. `enabled` is written only on success, so after a failure
    // it still holds the caller's value.
    enabled = 0;
    return true;
}
