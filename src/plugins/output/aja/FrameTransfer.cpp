// The host side of the frame path: bind and unbind, and each frame's
// read-back from OpenGL into the slot ring that the transfer thread sends.
#include "KonaVideoDevice.h"
#include "Packing.h"

#include <ZolFB/PixelConverters.h>
#include <ZolGLF/GLFBO.h>
#include <ZolUtil/Process.h>

#include <cstdlib>
#include <iostream>
#include <thread>

#include <malloc.h>

namespace AjaOutput {

namespace {

// Locks `mutex`, reporting in verbose mode a wait above a millisecond.
void lockTimed(std::mutex& mutex, const char* who, const char* what)
{
    // The uncontended case returns before a timer is made, so only a real wait is measured.
    if (mutex.try_lock()) return;
    ZolUtil::Timer timer;
    timer.start();
    mutex.lock();
    const double waited = timer.elapsed();
    if (waited > 0.001 && KonaVideoDevice::m_infoFeedback)
        std::cout << "INFO: " << who << ": " << what << " for " << waited << std::endl;
}

void trampoline(void* device)
{
    ZolUtil::setThreadName("AJA Device");
    // bind hands over a const object with its constness cast away to fit the thread's signature;
    // it is put back here before the loop runs.
    static_cast<const KonaVideoDevice*>(device)->threadMain();
}

} // namespace

void KonaVideoDevice::FrameData::lockImage(const char* who)
{
    lockTimed(imageMutex, who, "lockImage");
}

void KonaVideoDevice::FrameData::lockAudio(const char* who)
{
    lockTimed(audioMutex, who, "lockAudio");
}

void KonaVideoDevice::FrameData::lockState(const char* who)
{
    lockTimed(stateMutex, who, "lockState");
}

void KonaVideoDevice::lockDevice(bool lock, const char* who) const
{
    // Each locking call needs an unlocking call on the same thread. The mutex is not recursive, so
    // a method that locks it, such as stopRequested, must not be called while it is held.
    if (lock)
        lockTimed(m_deviceMutex, who, "lockDevice");
    else
        m_deviceMutex.unlock();
}

bool KonaVideoDevice::stopRequested() const
{
    lockDevice(true, "TRANSFER");
    const bool stop = m_stopRequested;
    lockDevice(false, "");
    return stop;
}

size_t KonaVideoDevice::boardFrameBytes() const
{
    // The layouts differ in row size. 10-bit YCbCr uses its packed row length, other YCbCr takes 2
    // bytes a pixel, so 1920 by 1080 needs 4147200 bytes, and RGB uses the row length stored in
    // m_rowBytes.
    if (m_yuvInternalFormat && m_currentData.iformat == YCbCr10_422) return packedRowBytes10(m_width) * size_t(m_height);
    if (m_yuvInternalFormat) return 2 * size_t(m_width) * size_t(m_height);
    return m_rowBytes * size_t(m_height);
}

void KonaVideoDevice::bind(const ZolGLF::GLVideoDevice*) const
{
    // A second bind would run a second loop over the same ring.
    if (!m_deviceOpen || m_bound) return;
    // Prepares a fresh run: counters and flags go back to zero, a stopped board is initialised
    // again, each slot gets its buffers, and only then does the thread start. The OpenGL context
    // has to be current, since the pixel buffers are made here.
    lockDevice(true, "");
    m_stopRequested = false;
    m_loopFinished = false;
    m_startingFlag = false;
    m_hardwarePaused = false;
    m_writeCount = m_writeIndex = m_readCount = m_readIndex = 0;
    lockDevice(false, "");
    m_lastShownState = m_lastShownLevel = -1;
    m_GPUStart.clear();
    m_GPUDuration.clear();
    m_NTV2Begin.clear();
    m_NTV2Duration.clear();
    m_profileTimer.start();
    // The last unbind stopped the board; it starts again only from INIT.
    if (m_circulationStopped)
    {
        for (size_t k = 0; k < m_videoChannels.size(); ++k)
            if (!initChannelForOutput(k))
                std::cerr << "ERROR: AutoCirculateInitForOutput #" << k << " failed" << std::endl;
        m_circulationStopped = false;
    }
    for (const auto& channel : m_videoChannels)
        for (FrameData& slot : channel->frames)
        {
            if (m_usePBO)
            {
                glGenBuffers(1, &slot.pbo);
                glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.pbo);
                glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(m_frameBytes), nullptr, GL_STREAM_READ);
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            }
            // Host memory is needed when pixels are read straight into it or copied out of a pixel
            // buffer at once. Otherwise the mapped pixel buffer itself serves as the frame's
            // memory. valloc gives page-aligned memory, which unbind releases with free.
            if (!m_usePBO || m_immediateCopy) slot.hostData = static_cast<uint8_t*>(valloc(m_frameBytes));
            slot.mappedData = nullptr;
            slot.fbo = nullptr;
            slot.readerHoldsImage = false;
            // State 5 marks a slot unused since bind. transferChannelPBO neither waits for it, as
            // it does for 2, nor unmaps it, as it may for 3 and 4, and willBlockOnTransfer does
            // not count it as busy.
            slot.slotState = 5;
            // Audio of an earlier bind must not play with the new frames.
            slot.audioData.clear();
        }
    resetClock();
    // The thread starts last because it works on the slots and counters set up above.
    m_threadGroup.dispatch(trampoline, const_cast<KonaVideoDevice*>(this));
    m_bound = true;
}

void KonaVideoDevice::bind2(const ZolGLF::GLVideoDevice* a, const ZolGLF::GLVideoDevice*) const
{
    bind(a);
}

void KonaVideoDevice::unbind() const
{
    // Shuts down in a fixed order: ask the loop to stop, let go of the image mutexes, wait for the
    // thread, and only then free the buffers and stop the board.
    if (!m_bound) return;
    lockDevice(true, "UNBIND");
    m_stopRequested = true;
    lockDevice(false, "");
    for (const auto& channel : m_videoChannels)
        for (FrameData& slot : channel->frames)
        {
            slot.lockState("UNBIND");
            // A pixel-buffer read-back leaves its slot's image mutex locked between transfer
            // calls. A mutex must be unlocked by the thread that locked it, so unbind belongs on
            // the thread that calls transfer.
            if (slot.readerHoldsImage)
            {
                slot.readerHoldsImage = false;
                slot.imageMutex.unlock();
            }
            slot.stateMutex.unlock();
            slot.lockImage("UNBIND");
            // A read-back never completed must not keep the host's object marked.
            if (slot.fbo) slot.fbo->endExternalReadback();
            slot.fbo = nullptr;
            slot.imageMutex.unlock();
        }
    // This wait follows the releases above, since a thread blocked on an image mutex could not
    // finish, and precedes the freeing of memory that thread may still be using.
    m_threadGroup.control_wait(true, 0.0);
    m_profileTimer.stop();
    for (const auto& channel : m_videoChannels)
    {
        for (FrameData& slot : channel->frames)
        {
            if (m_usePBO)
            {
                if (slot.mappedData)
                {
                    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.pbo);
                    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
                    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
                    slot.mappedData = nullptr;
                }
                glDeleteBuffers(1, &slot.pbo);
                slot.pbo = 0;
            }
            std::free(slot.hostData);
            slot.hostData = nullptr;
        }
        m_card->AutoCirculateStop(channel->channel, false);
    }
    // Tells the next bind to initialise the channels again before it starts the thread.
    m_circulationStopped = true;
    m_bound = false;
    if (m_profile) writeProfile();
}

void KonaVideoDevice::transfer(const ZolGLF::GLFBO* fbo) const
{
    if (!m_deviceOpen || !m_bound) return;
    // The slot is filled before the count moves on. The index is the count modulo the ring size:
    // with 4 slots, count 5 gives slot 1. The clock advances under the same lock, so outputTime
    // cannot read it halfway.
    transferChannel(0, fbo);
    lockDevice(true, "READER in transfer");
    ++m_writeCount;
    m_writeIndex = m_writeCount % m_ringSize;
    incrementClock();
    lockDevice(false, "");
}

void KonaVideoDevice::transfer2(const ZolGLF::GLFBO* left, const ZolGLF::GLFBO* right) const
{
    if (!m_deviceOpen || !m_bound) return;
    // Both eyes go into the same slot number of their own channel, so the count advances once for
    // the pair. With a single channel only the left image is read back.
    transferChannel(0, left);
    if (m_videoChannels.size() > 1) transferChannel(1, right);
    lockDevice(true, "READER in transfer2");
    ++m_writeCount;
    m_writeIndex = m_writeCount % m_ringSize;
    incrementClock();
    lockDevice(false, "");
}

void KonaVideoDevice::transferChannel(size_t channelIndex, const ZolGLF::GLFBO* fbo) const
{
    VideoChannel* channel = m_videoChannels.at(channelIndex).get();
    // glReadPixels takes its pixels from the framebuffer bound here. The read-back begun on the
    // next line ends within this call on the direct path, but normally during the following
    // transfer on the pixel-buffer path.
    fbo->bind(GL_FRAMEBUFFER);
    fbo->beginExternalReadback();
    if (m_usePBO)
        transferChannelPBO(channel, fbo);
    else
        transferChannelReadPixels(channel, fbo);
    // The host thread asks into a record of its own: the loop owns the channel's.
    AUTOCIRCULATE_STATUS status;
    m_card->AutoCirculateGetStatus(channel->channel, status);
    // transferAudio tests this published state, so samples are accepted only after a transfer has
    // seen the board running.
    channel->publishedState = status.acState;
    channel->publishedLevel = status.acBufferLevel;
    m_lastBufferLevel = status.acBufferLevel;
}

void KonaVideoDevice::transferChannelReadPixels(VideoChannel* channel, const ZolGLF::GLFBO* fbo) const
{
    // Reads the frame in one blocking call, so the slot goes from state 1 to 2 before returning.
    // The image mutex is held throughout to guard the pixels, while the state mutex is held only
    // briefly, so willBlockOnTransfer need not wait for the read.
    FrameData& slot = channel->frames[m_writeIndex];
    slot.lockImage("READPIXELS READER");
    slot.lockState("READPIXELS READER");
    slot.slotState = 1;
    slot.fbo = fbo;
    slot.stateMutex.unlock();
    startGPUTransfer();
    glReadPixels(0, 0, m_width, m_height, m_glReadFormat, m_glReadType, slot.hostData);
    endGPUTransfer();
    slot.lockState("READPIXELS READER");
    slot.slotState = 2;
    fbo->endExternalReadback();
    slot.fbo = nullptr;
    slot.stateMutex.unlock();
    slot.imageMutex.unlock();
}

void KonaVideoDevice::completePBORead(FrameData& slot) const
{
    slot.lockState("PBO READER");
    slot.stateMutex.unlock();
    // Two ways to hand over the frame: either the mapping stays open and its pointer goes into the
    // slot, or the pixels are copied or packed into hostData and the buffer is unmapped at once.
    // The caller must already hold the slot's image mutex, which is released at the end.
    const bool pointerExchange = !m_immediateCopy;
    // Mapping waits until the GPU has finished writing the buffer. Since the read was started one
    // transfer earlier, much of that wait has usually passed.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.pbo);
    // The in-place packing writes into a mapping handed to the board.
    void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER,
                               pointerExchange && m_yuvInternalFormat ? GL_READ_WRITE : GL_READ_ONLY);
    if (mapped)
    {
        if (pointerExchange)
            slot.mappedData = static_cast<uint8_t*>(mapped);
        else if (m_yuvInternalFormat && m_currentData.iformat == YCbCr10_422)
            subsample422_10bit_MP(m_width, m_height, mapped, slot.hostData, size_t(m_width) * 4,
                                  packedRowBytes10(m_width));
        else if (m_yuvInternalFormat && m_currentData.iformat == YCbCr8_422)
            subsample422_8bit_UYVY_MP(m_width, m_height, mapped, slot.hostData);
        else if (m_yuvInternalFormat)
            std::cerr << "ERROR: YUV format not supported by subsampling operation." << std::endl;
        else
            FastMemcpy_MP(slot.hostData, mapped, m_frameBytes);
        slot.lockState("PBO READER");
        // State 2 offers the slot to the transfer loop, so it is set only after the pixels or the
        // mapping are in place.
        if (slot.mappedData || slot.hostData) slot.slotState = 2;
        if (!pointerExchange) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        if (slot.fbo) slot.fbo->endExternalReadback();
        slot.fbo = nullptr;
        slot.stateMutex.unlock();
    }
    else
    {
        slot.mappedData = nullptr;
        std::free(slot.hostData);
        slot.hostData = nullptr;
        if (slot.fbo) slot.fbo->endExternalReadback();
        slot.fbo = nullptr;
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        std::cerr << "ERROR: not mapped" << std::endl;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    endGPUTransfer();
    // The flag is cleared before the unlock so that unbind does not release the same mutex again.
    slot.readerHoldsImage = false;
    slot.imageMutex.unlock();
}

void KonaVideoDevice::transferChannelPBO(VideoChannel* channel, const ZolGLF::GLFBO* fbo) const
{
    lockDevice(true, "PBO READER");
    lockDevice(false, "");
    const size_t ring = m_ringSize;
    // Each call completes the read-back started by the call before it and then starts its own, so
    // a frame becomes ready one transfer late but the GPU can copy in the meantime. The first call
    // after bind has nothing to complete.
    if (m_writeCount > 0)
    {
        // Adding the ring size first avoids unsigned wrap-around: from slot 0 of 4 the previous
        // one is (0 + 4 - 1) % 4 = 3.
        FrameData& previous = channel->frames[(m_writeIndex + ring - 1) % ring];
        // Only a read-back that was started holds the slot.
        if (previous.readerHoldsImage) completePBORead(previous);
    }

    FrameData& slot = channel->frames[m_writeIndex];
    slot.lockImage("PBO READER");
    // The mutex stays locked after this call returns; the flag records that for completePBORead
    // and unbind.
    slot.readerHoldsImage = true;
    slot.lockState("PBO READER");
    int before = slot.slotState;
    slot.stateMutex.unlock();
    // The slot still holds a frame the loop has not taken: wait for the loop.
    while (before == 2)
    {
        // The image mutex is given up during each round of the wait, so the loop can get at the
        // pixels and move the slot on.
        slot.readerHoldsImage = false;
        slot.imageMutex.unlock();
        lockDevice(true, "PBO READER");
        const bool loopEnded = m_loopFinished;
        lockDevice(false, "");
        // Without this test the wait would have no end once the loop has stopped. The flag is
        // already false here, so the next call does not try to complete a read-back that was not
        // started.
        if (loopEnded)
        {
            std::cerr << "ERROR: AJA transfer thread has stopped; frame not sent" << std::endl;
            fbo->endExternalReadback();
            return;
        }
        slot.lockState("PBO READER WAIT");
        before = slot.slotState;
        slot.stateMutex.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(1));
        slot.lockImage("PBO READER");
        slot.readerHoldsImage = true;
    }
    slot.lockState("PBO READER");
    slot.slotState = 1;
    slot.fbo = fbo;
    slot.stateMutex.unlock();

    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.pbo);
    // A slot coming back from the loop in state 3 or 4 may still be mapped from its last use, and
    // OpenGL cannot read pixels into a mapped buffer.
    if ((before == 3 || before == 4) && !m_immediateCopy && slot.mappedData) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    slot.mappedData = nullptr;
    startGPUTransfer();
    // With a pixel buffer bound, the null pointer means offset 0 in that buffer, and the call can
    // return before the copy is done. The matching endGPUTransfer is in completePBORead.
    glReadPixels(0, 0, m_width, m_height, m_glReadFormat, m_glReadType, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool KonaVideoDevice::willBlockOnTransfer() const
{
    if (!m_bound || m_videoChannels.empty()) return false;
    lockDevice(true, "WILLBLOCK");
    // The device values are copied out and that mutex released before the state mutex is taken, so
    // the two are not held together.
    const size_t index = m_writeIndex;
    const bool paused = m_hardwarePaused;
    const bool starting = m_startingFlag;
    lockDevice(false, "");
    FrameData& slot = m_videoChannels[0]->frames[index];
    slot.lockState("WILLBLOCK");
    const int state = slot.slotState;
    slot.stateMutex.unlock();
    // Answers for the first channel's next slot only. While the hardware is paused or starting the
    // answer is no, whatever the slot's state; states 4 and 5 count as free.
    if (paused || starting) return false;
    return state == 1 || state == 2 || state == 3;
}

double KonaVideoDevice::outputTime() const
{
    lockDevice(true, "OUTPUT TIME");
    // The base class computes the time from the clock that transfer advances, so the same mutex
    // guards both.
    const double seconds = GLBindableVideoDevice::outputTime();
    lockDevice(false, "");
    return seconds;
}

double KonaVideoDevice::deviceLatency() const
{
    const double rate = m_currentVideo.hz;
    // Frames queued on the board divided by the rate: 3 frames at 24 Hz give 0.125 seconds. A rate
    // of 0 gives 0 instead of a division by zero.
    return rate > 0.0 ? double(m_lastBufferLevel.load()) / rate : 0.0;
}

} // namespace AjaOutput
