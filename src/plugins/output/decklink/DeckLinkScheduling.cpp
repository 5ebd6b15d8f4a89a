// Frames on the board's timeline: the preroll the host's transfers schedule,
// the frames the board's completions schedule after it, and the run around them.
#include "DeckLinkVideoDevice.h"

#include "DeckLinkAudio.h"

#include <ZolAudio/Format.h>
#include <ZolExc/Throw.h>
#include <ZolUtil/EnvVar.h>

#include <iostream>

namespace BmdOutput {

namespace {

// Read when the plug-in is loaded.
struct RegisteredSkippedFrames
{
    // The member below is constructed before this body runs, although it is declared after it.
    RegisteredSkippedFrames() { ZolUtil::EnvVarRegistryImp::getInstance()->add(variable); }
    ZolUtil::RegEnvVar<bool> variable{"XQ_DETECT_SKIPPED_FRAMES", false};
};

const RegisteredSkippedFrames evDetectSkippedFrames;

// Frames the host's own transfers schedule before the board takes over.
constexpr size_t prerollFrames = 3;

} // namespace

// Lets the first three calls through unconditionally, since no frame can complete before playback
// starts. Later calls answer true once per completion flag and clear it, so several completions
// between two calls count as one.
bool DeckLinkVideoDevice::readyForTransfer() const
{
    // Refused calls are counted too, and advanceRun works from this count.
    const size_t calls = m_readyForTransferCalls++;
    if (calls < prerollFrames) return true;
    const std::lock_guard<std::mutex> lock(m_videoMutex);
    const bool completed = m_frameCompleted;
    m_frameCompleted = false;
    return completed;
}

// With the count at 1, 2 and 3 a frame is queued, and at exactly 4 audio preroll begins, so the
// count should grow by one between calls. Preroll makes the driver call renderAudioSamples, which
// starts playback.
void DeckLinkVideoDevice::advanceRun() const
{
    incrementClock();
    if (m_readyForTransferCalls <= prerollFrames) scheduleFrame();
    if (m_readyForTransferCalls == prerollFrames + 1 && m_outputDevice->BeginAudioPreroll() != S_OK)
        ZolExc::throwWith("Failed to preroll audio.");
}

void DeckLinkVideoDevice::reportSkippedFrame() const
{
    if (!evDetectSkippedFrames.variable.value()) return;
    int64_t scheduled = 0;
    {
        // Driver threads advance this count under the same mutex.
        const std::lock_guard<std::mutex> lock(m_audioMutex);
        scheduled = m_scheduledFrameCount;
    }
    const double seconds = m_skippedFrameTimer.elapsed();
    // The first five frames are exempt as start-up; after that, at 60 frames per second, a gap
    // above about 33 ms is reported.
    if (scheduled > 5 && seconds > 2.0 / double(m_framesPerSecond))
        std::cout << "WARNING: Skipped Frame - secondsSinceLastReadyFrame=" << seconds
                  << " - Frame Rate=" << m_framesPerSecond << std::endl;
    m_skippedFrameTimer.start();
}

// Null outside a run, which makes scheduleFrame do nothing. In stereo the left frame stands for
// the pair.
IDeckLinkMutableVideoFrame* DeckLinkVideoDevice::frameToSchedule() const
{
    if (!m_stereo) return m_currentOutputFrame;
    const StereoVideoFrame::Provider* pair = m_currentStereoProvider;
    return pair ? pair->leftFrame() : nullptr;
}

// Runs on the host's thread during preroll and on a driver thread afterwards. The mutex keeps the
// slot number, the previous frame and the audio in step.
void DeckLinkVideoDevice::scheduleFrame() const
{
    if (!m_isOpen) return;
    IDeckLinkMutableVideoFrame* frame = frameToSchedule();
    if (!frame) return;
    setHDRMetadataOnFrame(frame);
    const std::lock_guard<std::mutex> lock(m_audioMutex);
    // Pictures are told apart by address, so a new one must arrive in a different frame object for
    // its audio to be queued.
    const bool newPicture = frame != m_previouslyScheduledFrame;
    m_previouslyScheduledFrame = frame;
    // Times count in units of the time scale: at 1001/60000, slot 3 starts at 3003.
    if (m_outputDevice->ScheduleVideoFrame(frame, m_scheduledFrameCount * m_frameDuration, m_frameDuration,
                                           m_timeScale) != S_OK)
        ZolExc::throwWith("Cannot schedule frame.");
    // The slot is taken even when its audio fails, so no later frame lands on it.
    const int64_t position = m_scheduledFrameCount++;
    // A repeated picture adds no audio: the audio of each new one goes at its place.
    if (newPicture) scheduleAudio(position);
}

void DeckLinkVideoDevice::scheduledFrameCompleted()
{
    // Each completion queues one frame, which keeps the board's queue at its preroll depth; only
    // then is the host told it may send another.
    scheduleFrame();
    const std::lock_guard<std::mutex> lock(m_videoMutex);
    m_frameCompleted = true;
}

void DeckLinkVideoDevice::renderAudioSamples(bool preroll)
{
    // Playback starts at time 0, where slot 0 was placed, at normal speed. Other calls need no
    // work because scheduleFrame queues the audio.
    if (preroll) m_outputDevice->StartScheduledPlayback(0, 100, 1.0);
}

// Expects the mode's frame duration and time scale to be set, and resets all run state before any
// callback can pass.
void DeckLinkVideoDevice::startRun()
{
    m_audioBufferIndex = 0;
    m_readyForTransferCalls = 0;
    m_frameCount = 0;
    m_scheduledFrameCount = 0;
    m_previouslyScheduledFrame = nullptr;
    m_lastPBO[0] = m_lastPBO[1] = nullptr;
    m_skippedFrameTimer = ZolUtil::Timer(false);

    const DeckLinkAudioFormat& audio = audioFormats[m_audioFormat];
    m_audioChannels = audio.channels;
    m_audioBytesPerSample = ZolAudio::formatSizeInBytes(audio.format);
    // Rounds up to the nominal rate: 60000/1001 gives 60, and 25000/1000 stays 25.
    m_framesPerSecond = (m_timeScale + m_frameDuration - 1) / m_frameDuration;
    // Room for the largest share of a frame; each frame takes its exact share.
    m_audioBlockSamples = 0;
    // At 1001/60000 the shares are 800 and 801, so a block has room for 801 samples.
    for (int64_t k = 0; k < int64_t(audioCadenceLength); ++k)
        m_audioBlockSamples = std::max(m_audioBlockSamples, audioSamplesForFrame(k, m_frameDuration, m_timeScale));
    {
        const std::lock_guard<std::mutex> lock(m_audioMutex);
        m_hasAudio = false;
        // transferAudio relies on this exact size to bound its copy and its padding.
        for (std::vector<unsigned char>& block : m_audioBuffers)
            block.assign(m_audioBlockSamples * m_audioChannels * m_audioBytesPerSample, 0);
    }

    if (m_outputDevice->SetScheduledFrameCompletionCallback(&m_callbacks) != S_OK)
        ZolExc::throwWith("Failed to set frame completion callback.");
    if (m_outputDevice->EnableAudioOutput(bmdAudioSampleRate48kHz, audio.sampleType, uint32_t(m_audioChannels),
                                          bmdAudioOutputStreamContinuous) != S_OK)
        ZolExc::throwWith("Cannot enable audio output on DeckLink.");
    if (m_outputDevice->SetAudioCallback(&m_callbacks) != S_OK)
        ZolExc::throwWith("Failed to set audio completion callback.");
    // Throws if there are no frames; stereo needs at least two.
    m_currentOutputFrame = m_outputFrames.at(0);
    m_currentStereoProvider = m_stereo ? stereoProviderFor(m_outputFrames.at(1)) : nullptr;
    // Comes last, so a callback finds the frames, blocks and counters ready, and a throw above
    // leaves the gate shut.
    m_callbacks.openGate();
}

void DeckLinkVideoDevice::stopRun()
{
    // No callback may run once the blocks and frames below are gone.
    m_callbacks.closeGateAndWait();
    // Completions that the stop itself causes are turned away by the shut gate.
    m_outputDevice->StopScheduledPlayback(0, nullptr, 0);
    m_outputDevice->DisableAudioOutput();
    m_outputDevice->DisableVideoOutput();
    m_outputDevice->SetScheduledFrameCompletionCallback(nullptr);
    m_outputDevice->SetAudioCallback(nullptr);
    // Taken only now: a callback in flight needs this mutex, so holding it while waiting at the
    // gate would deadlock.
    const std::lock_guard<std::mutex> lock(m_audioMutex);
    m_hasAudio = false;
    // Swapping gives the memory back, which clear would not, and the empty blocks make later audio
    // calls return early.
    for (std::vector<unsigned char>& block : m_audioBuffers) std::vector<unsigned char>().swap(block);
    m_currentOutputFrame = nullptr;
    m_currentStereoProvider = nullptr;
    m_previouslyScheduledFrame = nullptr;
}

} // namespace BmdOutput
