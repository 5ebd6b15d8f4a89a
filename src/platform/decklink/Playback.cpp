/*
 * Plays a board's output timeline on one driver thread, paced by a steady clock or by explicit
 * steps. Calls from other threads change flags, counters and the timeline under m_mutex and signal
 * m_wake; run() then answers a preroll, flushes after a stop, plays a period or waits. Callbacks
 * are made with the mutex released, so they can schedule more frames from inside. enableVideo has
 * to come before start, which refuses without the thread, and enableAudio before scheduleAudio,
 * which sizes its copy from the format set there.
 */
#include "Playback.h"

#include "VideoFrame.h"

#include <algorithm>

namespace DeckLinkStandIn {

namespace {

// Set at the top of run() and nowhere else, so other threads read false.
thread_local bool driverThread = false;

// The frame's memory as the board reads it, through its video buffer.
std::vector<uint8_t> frameBytes(IDeckLinkVideoFrame* frame)
{
    void* buffer = nullptr;
    if (frame->QueryInterface(IID_IDeckLinkVideoBuffer, &buffer) != S_OK || !buffer) return {};
    auto* video = static_cast<IDeckLinkVideoBuffer*>(buffer);
    std::vector<uint8_t> bytes;
    void* memory = nullptr;
    // May block until the other side ends its own access. The matching EndAccess is reached even
    // when GetBytes fails, otherwise the frame would stay locked.
    video->StartAccess(bmdBufferAccessRead);
    if (video->GetBytes(&memory) == S_OK && memory)
    {
        const auto* first = static_cast<const uint8_t*>(memory);
        bytes.assign(first, first + frame->GetRowBytes() * frame->GetHeight());
    }
    video->EndAccess(bmdBufferAccessRead);
    video->Release();
    return bytes;
}

// The pictures and metadata the board shows for a frame: the frame's own and
// the right eye its 3D extension gives.
void readPlayed(IDeckLinkVideoFrame* frame, PlayedFrame& played)
{
    played.bytes = frameBytes(frame);
    played.metadata = metadataOf(frame);
    void* extension = nullptr;
    if (frame->QueryInterface(IID_IDeckLinkVideoFrame3DExtensions, &extension) != S_OK || !extension) return;
    auto* stereo = static_cast<IDeckLinkVideoFrame3DExtensions*>(extension);
    IDeckLinkVideoFrame* right = nullptr;
    if (stereo->GetFrameForRightEye(&right) == S_OK && right)
    {
        played.rightEye = frameBytes(right);
        right->Release();
    }
    stereo->Release();
}

} // namespace

bool onDriverThread()
{
    return driverThread;
}

Playback::Playback(const BoardScript& script) : m_script(script), m_held(script.holdPlayback) {}

Playback::~Playback()
{
    disableVideo();
}

void Playback::enableVideo(BMDDisplayMode mode)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable()) return;
    // A mode the script does not list, or lists without a positive duration and scale, leaves the
    // earlier timing in place, so both values stay usable as divisors.
    for (const DisplayModeScript& candidate : m_script.displayModes)
        if (candidate.mode == mode && candidate.frameDuration > 0 && candidate.timeScale > 0)
        {
            m_modeDuration = candidate.frameDuration;
            m_modeScale = candidate.timeScale;
        }
    m_played.clear();
    m_audio.clear();
    m_completions = 0;
    // An earlier disableVideo leaves this true, and run() would then return at once.
    m_exit = false;
    m_thread = std::thread([this] { run(); });
}

void Playback::disableVideo()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_exit = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, because run() needs it to see m_exit and return. A callback must
    // not come here, since the driver thread cannot join itself.
    if (m_thread.joinable()) m_thread.join();
    const std::lock_guard<std::mutex> lock(m_mutex);
    releaseTimeline();
    m_playing = m_prerollPending = m_stopPending = false;
    // Wakes a step() still waiting, which sees m_playing cleared and returns false.
    m_wake.notify_all();
}

void Playback::enableAudio(BMDAudioSampleType sampleType, uint32_t channels)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Bits to bytes, times channels: a sample type of 16 with 2 channels gives 4 bytes per sample
    // frame.
    m_audioBytesPerFrame = sampleType / 8 * channels;
}

void Playback::setVideoCallback(IDeckLinkVideoOutputCallback* callback)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_videoCallback = callback;
}

void Playback::setAudioCallback(IDeckLinkAudioOutputCallback* callback)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_audioCallback = callback;
}

void Playback::schedule(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime, BMDTimeValue duration,
                        BMDTimeScale scale)
{
    // This reference lasts until the frame is completed, flushed or dropped with the timeline.
    frame->AddRef();
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Converts to the mode's time scale so that keys compare with period times: time 2 in scale 30
    // becomes 2 * 30000 / 30 = 2000 in a mode of scale 30000. Frames with equal keys keep the
    // order they were scheduled in.
    const BMDTimeValue at = scale > 0 ? displayTime * m_modeScale / scale : displayTime;
    m_timeline.emplace(at, Scheduled{frame, displayTime, duration, scale});
}

void Playback::scheduleAudio(const void* buffer, uint32_t sampleFrames, BMDTimeValue streamTime,
                             BMDTimeScale scale)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto* first = static_cast<const uint8_t*>(buffer);
    m_audio.push_back({streamTime, sampleFrames, scale,
                       std::vector<uint8_t>(first, first + sampleFrames * m_audioBytesPerFrame)});
}

void Playback::beginAudioPreroll()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_prerollPending = true;
    }
    m_wake.notify_all();
}

bool Playback::start(BMDTimeValue startTime, BMDTimeScale scale, double speed)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Like a board, playback already running is not restarted.
        if (!m_thread.joinable() || m_playing) return false;
        m_playing = true;
        m_speed = speed > 0 ? speed : 1.0;
        // The start time as a whole number of periods: 2000 in the mode's scale with a frame
        // duration of 1000 starts at period 2.
        m_period = scale > 0 ? startTime * m_modeScale / scale / m_modeDuration : 0;
        // Makes the first period due at once.
        m_nextPeriod = Clock::now();
    }
    m_wake.notify_all();
    return true;
}

void Playback::stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_playing) m_stopPending = true;
    }
    m_wake.notify_all();
}

void Playback::hold(bool held)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_held = held;
        // Restarts the pace from now, so that releasing a hold does not rush through the periods
        // that passed meanwhile.
        m_nextPeriod = Clock::now();
    }
    m_wake.notify_all();
}

bool Playback::step(size_t periods)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_playing) return false;
    m_stepsWanted += periods;
    const size_t target = m_stepsDone + periods;
    m_wake.notify_all();
    // The wait also ends when playback stops, so the count is checked again to tell finished steps
    // from a stop or a timeout.
    return m_wake.wait_for(lock, std::chrono::seconds(10), [&] { return m_stepsDone >= target || !m_playing; }) &&
           m_stepsDone >= target;
}

std::vector<PlayedFrame> Playback::played() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_played;
}

std::vector<ScheduledAudio> Playback::audio() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio;
}

Playback::Clock::duration Playback::period() const
{
    // Both speeds shorten the period: duration 1000 in scale 25000 is 0.04 s, and a playbackSpeed
    // of 4 makes it 0.01 s.
    const double seconds = double(m_modeDuration) / double(m_modeScale) / (m_speed * m_script.playbackSpeed);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Playback::run()
{
    driverThread = true;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Takes one action per pass and then looks at all state afresh, so spurious wake-ups do no
    // harm. A preroll goes before a stop, and a stop before the next period. While held, a period
    // is played only if step() has asked for more than are done.
    while (!m_exit)
    {
        if (m_prerollPending)
        {
            // Cleared before the callback, so that a preroll requested during it is kept for the
            // next pass.
            m_prerollPending = false;
            IDeckLinkAudioOutputCallback* callback = m_audioCallback;
            lock.unlock();
            if (callback) callback->RenderAudioSamples(true);
            lock.lock();
        }
        else if (m_stopPending)
            flush(lock);
        else if (m_playing && (m_held ? m_stepsDone < m_stepsWanted : Clock::now() >= m_nextPeriod))
            playPeriod(lock);
        else if (m_playing && !m_held)
            m_wake.wait_until(lock, m_nextPeriod);
        else
            m_wake.wait(lock);
    }
}

void Playback::playPeriod(std::unique_lock<std::mutex>& lock)
{
    const BMDTimeValue now = m_period * m_modeDuration;
    // Looks up the earliest entry again on each turn because the callback may have added frames;
    // one already due is played in this same period. With duration 1000 in period 3, now is 3000:
    // a frame at 3000 is completed, one at 2500 is late.
    while (!m_timeline.empty() && m_timeline.begin()->first <= now && !m_exit)
    {
        const auto due = m_timeline.begin();
        // Copied because the entry is erased before the frame is used with the mutex released.
        const Scheduled scheduled = due->second;
        BMDOutputFrameCompletionResult result = due->first < now ? bmdOutputFrameDisplayedLate : bmdOutputFrameCompleted;
        const auto forced = m_script.completionResults.find(m_completions++);
        if (forced != m_script.completionResults.end()) result = forced->second;
        m_timeline.erase(due);
        IDeckLinkVideoOutputCallback* callback = m_videoCallback;
        lock.unlock();
        PlayedFrame played{scheduled.displayTime, scheduled.duration, scheduled.timeScale, result,
                           scheduled.frame->GetFlags(), scheduled.frame->GetRowBytes(), {}, {}, {}};
        // Read before the completion callback, after which the application may reuse the frame's
        // memory.
        if (result != bmdOutputFrameDropped) readPlayed(scheduled.frame, played);
        if (callback) callback->ScheduledFrameCompleted(scheduled.frame, result);
        scheduled.frame->Release();
        lock.lock();
        m_played.push_back(std::move(played));
    }
    ++m_period;
    // The next due time builds on the previous one, not on the current time, so time spent in
    // callbacks does not add up to drift.
    if (m_held)
        ++m_stepsDone;
    else
        m_nextPeriod += period();
    m_wake.notify_all();
}

void Playback::flush(std::unique_lock<std::mutex>& lock)
{
    std::multimap<BMDTimeValue, Scheduled> left;
    // Taking the whole timeline first lets the callbacks run unlocked; frames they schedule land
    // in the emptied timeline and are not flushed here.
    left.swap(m_timeline);
    m_stopPending = false;
    // Cleared before the callbacks, so start() is accepted again from ScheduledPlaybackHasStopped.
    m_playing = false;
    for (const auto& entry : left)
    {
        const Scheduled& scheduled = entry.second;
        m_played.push_back({scheduled.displayTime, scheduled.duration, scheduled.timeScale, bmdOutputFrameFlushed,
                            scheduled.frame->GetFlags(), scheduled.frame->GetRowBytes(), {}, {}, {}});
    }
    IDeckLinkVideoOutputCallback* callback = m_videoCallback;
    m_wake.notify_all();
    lock.unlock();
    for (const auto& entry : left)
    {
        if (callback) callback->ScheduledFrameCompleted(entry.second.frame, bmdOutputFrameFlushed);
        entry.second.frame->Release();
    }
    if (callback) callback->ScheduledPlaybackHasStopped();
    lock.lock();
}

// The caller holds m_mutex and has already joined the driver thread.
void Playback::releaseTimeline()
{
    for (const auto& entry : m_timeline) entry.second.frame->Release();
    m_timeline.clear();
}

} // namespace DeckLinkStandIn
