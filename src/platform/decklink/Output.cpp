/*
 * Plays the part of a board's video and audio output. Calls are logged through BoardState::result,
 * which also supplies any scripted failure, and the ones that change playback are passed to the
 * board's Playback. Display modes come from the script through an iterator. Output objects made
 * for the same board share that one Playback, so each remembers whether it enabled video itself.
 */
#include "Counted.h"
#include "Fakes.h"
#include "VideoFrame.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace DeckLinkStandIn {

namespace {

// Holds its own copy of the mode, so it stays valid after the iterator is released.
class DisplayMode : public Counted<IDeckLinkDisplayMode>
{
  public:
    explicit DisplayMode(const DisplayModeScript& mode)
        : Counted("IDeckLinkDisplayMode", IID_IDeckLinkDisplayMode), m_mode(mode)
    {
    }

    BMDDisplayMode GetDisplayMode() override { return m_mode.mode; }
    long GetWidth() override { return m_mode.width; }
    long GetHeight() override { return m_mode.height; }
    HRESULT GetFrameRate(BMDTimeValue* frameDuration, BMDTimeScale* timeScale) override
    {
        // Either pointer may be null, for a caller that wants just one half of the fraction.
        if (frameDuration) *frameDuration = m_mode.frameDuration;
        if (timeScale) *timeScale = m_mode.timeScale;
        return S_OK;
    }

  private:
    const DisplayModeScript m_mode;
};

class DisplayModeIterator : public Counted<IDeckLinkDisplayModeIterator>
{
  public:
    explicit DisplayModeIterator(std::vector<DisplayModeScript> modes)
        : Counted("IDeckLinkDisplayModeIterator", IID_IDeckLinkDisplayModeIterator), m_modes(std::move(modes))
    {
    }

    // Gives the modes in script order, each as a new object with one reference for the caller.
    // Past the last one it gives null and S_FALSE, and goes on doing so because m_next no longer
    // moves.
    HRESULT Next(IDeckLinkDisplayMode** mode) override
    {
        if (!mode) return E_INVALIDARG;
        *mode = m_next < m_modes.size() ? new DisplayMode(m_modes[m_next++]) : nullptr;
        return *mode ? S_OK : S_FALSE;
    }

  private:
    const std::vector<DisplayModeScript> m_modes;
    size_t m_next = 0;
};

// No prefix and no padding: 26 gives "1a".
std::string hex(uint32_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

class Output : public Counted<IDeckLinkOutput>
{
  public:
    explicit Output(std::shared_ptr<BoardState> board)
        : Counted("IDeckLinkOutput", IID_IDeckLinkOutput), m_board(std::move(board))
    {
    }

    HRESULT DoesSupportVideoMode(BMDVideoConnection, BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                 BMDVideoOutputConversionMode, BMDSupportedVideoModeFlags flags,
                                 BMDDisplayMode* actualMode, bool* supported) override
    {
        // Mode and pixel format are logged in hexadecimal but flags in decimal, so
        // bmdFormat8BitYUV with flags 18 ends in ",32767579,18)".
        const HRESULT result = m_board->result("IDeckLinkOutput::DoesSupportVideoMode", S_OK,
                                               "(" + hex(mode) + "," + hex(pixelFormat) + "," + std::to_string(flags) + ")");
        const auto& supports = m_board->script.supports;
        // The requested mode is echoed back; no other mode is proposed.
        if (actualMode) *actualMode = mode;
        // A script without a supports function accepts every combination. A forced failure makes
        // the answer false without asking that function.
        if (supported) *supported = result == S_OK && (!supports || supports(mode, pixelFormat, flags));
        return result;
    }

    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::GetDisplayModeIterator", S_OK);
        if (!iterator) return E_INVALIDARG;
        *iterator = result == S_OK ? new DisplayModeIterator(m_board->script.displayModes) : nullptr;
        return result;
    }

    // Releasing the output without DisableVideoOutput still turns video off, but only when this
    // object enabled it: another output of the same board may be the one in use.
    ~Output() override
    {
        if (m_videoEnabled) m_board->playback.disableVideo();
    }

    HRESULT EnableVideoOutput(BMDDisplayMode mode, BMDVideoOutputFlags flags) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::EnableVideoOutput", S_OK,
                                               "(" + hex(mode) + "," + std::to_string(flags) + ")");
        // A forced failure leaves both playback and m_videoEnabled as they were.
        if (result == S_OK)
        {
            m_board->playback.enableVideo(mode);
            m_videoEnabled = true;
        }
        return result;
    }

    HRESULT DisableVideoOutput() override
    {
        // Runs before the call is logged and whatever result is forced, so a scripted failure
        // changes only what the caller is told.
        m_board->playback.disableVideo();
        m_videoEnabled = false;
        return m_board->result("IDeckLinkOutput::DisableVideoOutput", S_OK);
    }

    HRESULT RowBytesForPixelFormat(BMDPixelFormat pixelFormat, int32_t width, int32_t* rowBytes) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::RowBytesForPixelFormat", S_OK);
        const long bytes = rowBytesFor(pixelFormat, width);
        // A negative size from rowBytesFor means there is no row size to give. This check wins
        // over a forced result.
        if (!rowBytes || bytes < 0) return E_INVALIDARG;
        *rowBytes = static_cast<int32_t>(bytes);
        return result;
    }

    HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat pixelFormat,
                             BMDFrameFlags flags, IDeckLinkMutableVideoFrame** frame) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::CreateVideoFrame", S_OK);
        if (!frame) return E_INVALIDARG;
        *frame = nullptr;
        // Forced results win over the size checks below but not over the null check above; *frame
        // is already null by then, so a failing call leaves no stale pointer.
        if (result != S_OK) return result;
        // rowBytes may be larger than the row needs, which leaves padding at the end of each row.
        if (width <= 0 || height <= 0 || rowBytes < rowBytesFor(pixelFormat, width)) return E_INVALIDARG;
        *frame = makeVideoFrame(m_board, width, height, rowBytes, pixelFormat, flags);
        return result;
    }

    HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::SetScheduledFrameCompletionCallback", S_OK,
                                               callback ? "" : "(null)");
        if (result == S_OK) m_board->playback.setVideoCallback(callback);
        return result;
    }

    HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime, BMDTimeValue displayDuration,
                               BMDTimeScale timeScale) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::ScheduleVideoFrame", S_OK,
                                               "(" + std::to_string(displayTime) + "," +
                                                   std::to_string(displayDuration) + "," +
                                                   std::to_string(timeScale) + ")");
        if (!frame) return E_INVALIDARG;
        if (result == S_OK) m_board->playback.schedule(frame, displayTime, displayDuration, timeScale);
        // Makes each call take time: 0.005 holds the caller for 5 ms. The frame is already
        // scheduled by then, and the delay applies to forced failures too.
        if (m_board->script.scheduleCallSeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(m_board->script.scheduleCallSeconds));
        return result;
    }

    HRESULT StartScheduledPlayback(BMDTimeValue startTime, BMDTimeScale timeScale, double speed) override
    {
        // to_string prints six decimals: start 0, scale 30000 and speed 1 log as
        // "(0,30000,1.000000)".
        const HRESULT result = m_board->result("IDeckLinkOutput::StartScheduledPlayback", S_OK,
                                               "(" + std::to_string(startTime) + "," + std::to_string(timeScale) +
                                                   "," + std::to_string(speed) + ")");
        if (result != S_OK) return result;
        // E_FAIL tells that playback itself refused, after the script let the call through.
        return m_board->playback.start(startTime, timeScale, speed) ? S_OK : E_FAIL;
    }

    HRESULT StopScheduledPlayback(BMDTimeValue stopTime, BMDTimeValue* actualStopTime, BMDTimeScale timeScale) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::StopScheduledPlayback", S_OK,
                                               "(" + std::to_string(stopTime) + "," + std::to_string(timeScale) + ")");
        // Reports the requested stop time as the actual one, not a measured position.
        if (actualStopTime) *actualStopTime = stopTime;
        // Done even when a failure is forced; the result only affects the caller.
        m_board->playback.stop();
        return result;
    }

    HRESULT EnableAudioOutput(BMDAudioSampleRate sampleRate, BMDAudioSampleType sampleType, uint32_t channelCount,
                              BMDAudioOutputStreamType streamType) override
    {
        // 48 kHz 16-bit stereo, continuous, logs as "(48000,16,2,0)".
        const HRESULT result = m_board->result("IDeckLinkOutput::EnableAudioOutput", S_OK,
                                               "(" + std::to_string(sampleRate) + "," + std::to_string(sampleType) +
                                                   "," + std::to_string(channelCount) + "," +
                                                   std::to_string(streamType) + ")");
        // Playback gets the sample type and channel count; the sample rate and stream type are
        // only logged.
        if (result == S_OK) m_board->playback.enableAudio(sampleType, channelCount);
        return result;
    }

    HRESULT DisableAudioOutput() override { return m_board->result("IDeckLinkOutput::DisableAudioOutput", S_OK); }

    HRESULT SetAudioCallback(IDeckLinkAudioOutputCallback* callback) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::SetAudioCallback", S_OK, callback ? "" : "(null)");
        if (result == S_OK) m_board->playback.setAudioCallback(callback);
        return result;
    }

    HRESULT BeginAudioPreroll() override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::BeginAudioPreroll", S_OK);
        if (result == S_OK) m_board->playback.beginAudioPreroll();
        return result;
    }

    HRESULT ScheduleAudioSamples(void* buffer, uint32_t sampleFrameCount, BMDTimeValue streamTime,
                                 BMDTimeScale timeScale, uint32_t* sampleFramesWritten) override
    {
        const HRESULT result = m_board->result("IDeckLinkOutput::ScheduleAudioSamples", S_OK,
                                               "(" + std::to_string(sampleFrameCount) + "," +
                                                   std::to_string(streamTime) + "," + std::to_string(timeScale) + ")");
        if (!buffer) return E_INVALIDARG;
        if (result == S_OK) m_board->playback.scheduleAudio(buffer, sampleFrameCount, streamTime, timeScale);
        // All or nothing: 1600 sample frames are reported as 1600 when accepted and as 0 on a
        // forced failure, never in part.
        if (sampleFramesWritten) *sampleFramesWritten = result == S_OK ? sampleFrameCount : 0;
        return result;
    }

  private:
    const std::shared_ptr<BoardState> m_board;
    bool m_videoEnabled = false;
};

} // namespace

IDeckLinkOutput* makeOutput(std::shared_ptr<BoardState> board)
{
    return new Output(std::move(board));
}

} // namespace DeckLinkStandIn
