#ifndef DECKLINK_PLAYBACK_H
#define DECKLINK_PLAYBACK_H

#include "StandIn/DeckLinkBoards.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace DeckLinkStandIn {

// A board's scheduled playback. While video output is enabled a driver thread
// runs: it answers BeginAudioPreroll with RenderAudioSamples(true) and, once
// playback has started, plays the timeline one frame period at a time,
// completing each frame that is due (completed, late when its time had
// passed, or a result the script forces) and every frame left with flushed
// when playback stops. Every callback comes from that thread.
class Playback
{
  public:
    explicit Playback(const BoardScript& script);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Starts the driver thread for mode (from the script's display modes).
    void enableVideo(BMDDisplayMode mode);
    // Ends the driver thread; frames still scheduled are released uncompleted.
    void disableVideo();
    void enableAudio(BMDAudioSampleType sampleType, uint32_t channels);
    void setVideoCallback(IDeckLinkVideoOutputCallback* callback);
    void setAudioCallback(IDeckLinkAudioOutputCallback* callback);
    void schedule(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime, BMDTimeValue duration, BMDTimeScale scale);
    void scheduleAudio(const void* buffer, uint32_t sampleFrames, BMDTimeValue streamTime, BMDTimeScale scale);
    void beginAudioPreroll();
    // Playback runs from startTime; false when video output is not enabled
    // or playback already runs.
    bool start(BMDTimeValue startTime, BMDTimeScale scale, double speed);
    // Asks the driver thread to flush the timeline; returns at once.
    void stop();

    void hold(bool held);
    bool step(size_t periods);
    std::vector<PlayedFrame> played() const;
    std::vector<ScheduledAudio> audio() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Scheduled
    {
        IDeckLinkVideoFrame* frame;
        BMDTimeValue displayTime;
        BMDTimeValue duration;
        BMDTimeScale timeScale;
    };

    void run();
    // Plays the frames due in the current period; called and returning with lock held.
    void playPeriod(std::unique_lock<std::mutex>& lock);
    void flush(std::unique_lock<std::mutex>& lock);
    void releaseTimeline();
    Clock::duration period() const;

    const BoardScript& m_script;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_exit = false;
    bool m_prerollPending = false;
    bool m_stopPending = false;
    bool m_playing = false;
    bool m_held;
    size_t m_stepsWanted = 0;
    size_t m_stepsDone = 0;
    BMDTimeValue m_modeDuration = 1;
    BMDTimeScale m_modeScale = 1;
    double m_speed = 1.0;
    // The period being played, counted from the start time.
    int64_t m_period = 0;
    Clock::time_point m_nextPeriod;
    size_t m_completions = 0;
    size_t m_audioBytesPerFrame = 0;
    // By time in the mode's time scale.
    std::multimap<BMDTimeValue, Scheduled> m_timeline;
    IDeckLinkVideoOutputCallback* m_videoCallback = nullptr;
    IDeckLinkAudioOutputCallback* m_audioCallback = nullptr;
    std::vector<PlayedFrame> m_played;
    std::vector<ScheduledAudio> m_audio;
};

// Whether the calling thread is a board's driver thread.
bool onDriverThread();

} // namespace DeckLinkStandIn

#endif
