// The transfer thread: from bind to unbind it hands the slots the host has
// filled to the board's AutoCirculate engine, paced by the board's state,
// its buffer level and its vertical interrupts.
#include "KonaVideoDevice.h"
#include "Packing.h"

#include <algorithm>
#include <iostream>
#include <thread>

namespace AjaOutput {

namespace {

const char* stateName(int state)
{
    static const char* const names[] = {"DISABLED", "INIT", "STARTING", "PAUSED", "STOPPING", "RUNNING",
                                        "STARTING_AT_TIME"};
    // The names are in the order of the SDK's state values; a value outside 0 to 6 gives null,
    // which the caller prints as a number.
    return state >= 0 && state <= 6 ? names[state] : nullptr;
}

} // namespace

void KonaVideoDevice::showAutoCirculateState(NTV2AutoCirculateState state, int level) const
{
    // Only a change of state prints a line, so the level shown is the one at that moment.
    if (!m_infoFeedback || int(state) == m_lastShownState) return;
    std::cout << "INFO: state = ";
    if (const char* name = stateName(state))
        std::cout << name;
    else
        std::cout << "UNKNOWN=" << int(state);
    std::cout << ", bl = " << level << std::endl;
    m_lastShownState = int(state);
    m_lastShownLevel = level;
}

void KonaVideoDevice::threadMain() const
{
    const size_t n = m_videoChannels.size();
    const size_t ring = m_ringSize;
    const bool verbose = m_infoFeedback;
    // A board holding this many frames is full: wait for it to play one. A
    // ring of one slot still sends into an empty board.
    const ULWord full = ULWord(std::max<size_t>(ring - 1, 1));
    size_t i = 0;
    // Set on resume and cleared once the board has been seen full. Until then an empty board is
    // not taken for an underrun, which would pause it again at once.
    bool justResumed = false;
    const auto waitForInterrupt = [&](int site) {
        checkForFalse(m_card->WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1), verbose, site);
    };

    // Waits for a thread that holds the device lock to release it before the board is first
    // polled.
    lockDevice(true, "");
    lockDevice(false, "");
    while (n > 0 && !stopRequested())
    {
        VideoChannel& channel = *m_videoChannels[i];
        checkForFalse(m_card->AutoCirculateGetStatus(channel.channel, channel.status), verbose, 2578);
        channel.publishedState = channel.status.acState;
        channel.publishedLevel = channel.status.acBufferLevel;
        // Pacing is decided on the first channel only. With two channels the second then sends the
        // same slot without a new decision, which keeps the pair together.
        if (i == 0)
        {
            const NTV2AutoCirculateState state = channel.status.acState;
            const ULWord level = channel.status.acBufferLevel;
            showAutoCirculateState(state, int(level));
            lockDevice(true, "TRANSFER");
            const bool starting = m_startingFlag;
            lockDevice(false, "");
            if (state == NTV2_AUTOCIRCULATE_INIT)
            {
                lockDevice(true, "TRANSFER INIT");
                // The board starts once the host has written the preroll, and only once for each
                // run of this thread. m_startingFlag then holds off the underrun test until the
                // board has left STARTING.
                if (m_writeCount >= m_prerollFrames && !m_autoCirculateStarted)
                {
                    checkForFalse(m_card->AutoCirculateStart(NTV2_CHANNEL1, 0), verbose, 2607);
                    if (n > 1) checkForFalse(m_card->AutoCirculateStart(NTV2_CHANNEL2, 0), verbose, 2611);
                    m_autoCirculateStarted = true;
                    m_startingFlag = true;
                }
                lockDevice(false, "");
                // Nothing is sent before the start; poll again without hogging the core.
                std::this_thread::yield();
                continue;
            }
            if (starting)
            {
                if (state != NTV2_AUTOCIRCULATE_STARTING)
                {
                    lockDevice(true, "TRANSFER");
                    m_startingFlag = false;
                    lockDevice(false, "");
                }
            }
            else if (state == NTV2_AUTOCIRCULATE_RUNNING && level == 0 && ring >= 3 && !justResumed)
            {
                if (m_hardwarePause)
                {
                    m_card->AutoCirculatePause(NTV2_CHANNEL1, 0xFFFF);
                    if (n > 1) m_card->AutoCirculatePause(NTV2_CHANNEL2, 0xFFFF);
                    lockDevice(true, "TRANSFER");
                    m_hardwarePaused = true;
                    lockDevice(false, "");
                }
                else
                {
                    waitForInterrupt(2664);
                }
                justResumed = false;
            }
            else if (state == NTV2_AUTOCIRCULATE_PAUSED)
            {
                lockDevice(true, "TRANSFER");
                // Resumes when either side is full. With four slots that is a level of 3, or a
                // write index of 2 with a read index of 3, as (2 + 1) % 4 = 3. Until then the code
                // goes on to the send below, which is what refills the paused board.
                if (level >= ring - 1 || (m_writeIndex + 1) % ring == m_readIndex)
                {
                    m_card->AutoCirculateResume(NTV2_CHANNEL1);
                    if (n > 1) m_card->AutoCirculateResume(NTV2_CHANNEL2);
                    m_hardwarePaused = false;
                    resetClock();
                    justResumed = true;
                }
                lockDevice(false, "");
                waitForInterrupt(2693);
            }
            else if (level >= full)
            {
                waitForInterrupt(2698);
                justResumed = false;
                continue;
            }
        }

        // Send the slot the board takes next.
        lockDevice(true, "TRANSFER");
        // The device lock is released before a slot lock is taken. The opposite nesting does
        // occur, device inside image, so holding the device lock while waiting for a slot could
        // deadlock.
        const size_t index = m_readIndex;
        lockDevice(false, "");
        FrameData& slot = channel.frames[index];
        slot.lockState("TRANSFER");
        const int slotState = slot.slotState;
        slot.stateMutex.unlock();
        bool advance = false;
        if (slotState == 1 || slotState == 2)
        {
            slot.lockImage("TRANSFER");
            // Tested again because a stop may have been requested during the wait for the image.
            if (!stopRequested())
            {
                sendSlot(channel, slot);
                advance = true;
            }
            slot.imageMutex.unlock();
            // The read index moves only after the last channel. With two channels, four slots and
            // a read count of 5, both send slot 1; the count then becomes 6 and the index 2.
            if (advance && i + 1 == n)
            {
                lockDevice(true, "TRANSFER");
                ++m_readCount;
                m_readIndex = m_readCount % ring;
                lockDevice(false, "");
            }
        }
        // If nothing was sent, the same channel and slot are tried again after the next interrupt,
        // which avoids a busy loop.
        if (advance)
            i = (i + 1) % n;
        else if (!stopRequested())
            waitForInterrupt(2836);
    }

    for (const auto& each : m_videoChannels) m_card->AutoCirculateStop(each->channel, false);
    lockDevice(true, "TRANSFER");
    m_autoCirculateStarted = false;
    m_loopFinished = true;
    lockDevice(false, "");
}

// The caller holds the slot's image lock throughout. The state goes to 3 while sending and 4
// afterwards; threadMain takes only 1 and 2, so a sent slot is not sent again until its state is
// set anew.
void KonaVideoDevice::sendSlot(VideoChannel& channel, FrameData& slot) const
{
    slot.lockState("TRANSFER");
    slot.slotState = 3;
    slot.stateMutex.unlock();

    AUTOCIRCULATE_TRANSFER& t = channel.transfer;
    uint8_t* video = slot.mappedData ? slot.mappedData : slot.hostData;
    t.SetVideoBuffer(reinterpret_cast<ULWord*>(video), ULWord(boardFrameBytes()));
    if (!t.acVideoBuffer || t.acVideoBytes == 0)
    {
        std::cerr << "ERROR: t.acVideoBuffer is " << static_cast<const void*>(t.acVideoBuffer) << ", "
                  << t.acVideoBytes << " bytes" << std::endl;
        lockDevice(true, "TRANSFER");
        m_stopRequested = true;
        lockDevice(false, "");
    }

    // The audio stays locked until the board has copied it.
    const bool withAudio = (capabilities() & AudioOutput) && audioOutputEnabled();
    if (withAudio)
    {
        slot.lockAudio("TRANSFER");
        t.SetAudioBuffer(reinterpret_cast<ULWord*>(slot.audioData.data()),
                         ULWord(slot.audioData.size() * sizeof(int32_t)) & ~ULWord(3));
    }
    else
    {
        // The transfer structure outlives the call, so the previous slot's audio pointer has to be
        // cleared.
        t.SetAudioBuffer(nullptr, 0);
    }

    // Must precede the transfer, which reads this same buffer, and may run once per filled image
    // because it overwrites its own input. At width 1920 an 8-bit row shrinks from 5760 to 3840
    // bytes, a 10-bit one from 7680 to 5120.
    if (m_yuvInternalFormat && !(m_usePBO && m_immediateCopy) && video)
    {
        if (m_currentData.iformat == YCbCr10_422)
            packYCbCr10InPlace(video, m_width, m_height);
        else
            packYCbCr8InPlace(video, m_width, m_height);
    }

    startAJATransfer();
    // A failed transfer is not repeated: the slot is still marked 4 and the loop moves on, so that
    // frame is skipped.
    const bool sent = m_card->AutoCirculateTransfer(channel.channel, t);
    if (!sent && m_infoFeedback) std::cout << "INFO: KONA: AutoCirculateTransfer failed" << std::endl;
    endAJATransfer();
    if (withAudio) slot.audioMutex.unlock();

    slot.lockState("TRANSFER");
    slot.slotState = 4;
    slot.stateMutex.unlock();
}

} // namespace AjaOutput
