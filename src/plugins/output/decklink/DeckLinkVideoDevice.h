#ifndef BMDOUTPUT_DECKLINKVIDEODEVICE_H
#define BMDOUTPUT_DECKLINKVIDEODEVICE_H

#include "DeckLinkCallbacks.h"
#include "DeckLinkFormats.h"
#include "DeckLinkOwned.h"
#include "HDRMetadata.h"
#include "StereoVideoFrame.h"

#include <DeckLinkAPI.h>
#include <ZolGLF/GL.h>
#include <ZolGLF/GLBindableVideoDevice.h>
#include <ZolGLF/PixelPackRing.h>
#include <ZolUtil/Timer.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace BmdOutput {

class BlackMagicModule;

// One output of a DeckLink board: the display modes and pixel formats the
// board supports, chosen by the host and played through the board.
class DeckLinkVideoDevice : public ZolGLF::GLBindableVideoDevice
{
  public:
    // Takes over the references on device and output. Throws when the board
    // has no configuration interface.
    DeckLinkVideoDevice(BlackMagicModule* module, const std::string& name, IDeckLink* device,
                        IDeckLinkOutput* output);
    ~DeckLinkVideoDevice() override;

    size_t numAudioFormats() const override;
    AudioFormat audioFormatAtIndex(size_t index) const override;
    // Past the end selects the last format; takes effect at the next open.
    void setAudioFormat(size_t index) override;
    size_t currentAudioFormat() const override;
    // The sample frames of five video frames of the opened mode.
    void audioFrameSizeSequence(std::vector<size_t>& sizes) const override;
    size_t numVideoFormats() const override;
    VideoFormat videoFormatAtIndex(size_t index) const override;
    // Past the end selects the last format; the data formats are asked for again.
    void setVideoFormat(size_t index) override;
    size_t currentVideoFormat() const override;
    size_t numDataFormats() const override;
    DataFormat dataFormatAtIndex(size_t index) const override;
    void setDataFormat(size_t index) override;
    size_t currentDataFormat() const override;
    size_t numSyncModes() const override;
    SyncMode syncModeAtIndex(size_t index) const override;
    void setSyncMode(size_t index) override;
    size_t currentSyncMode() const override;
    size_t numSyncSources() const override;
    SyncSource syncSourceAtIndex(size_t index) const override;
    void setSyncSource(size_t index) override;
    size_t currentSyncSource() const override;
    size_t numVideo4KTransports() const override;
    Video4KTransport video4KTransportAtIndex(size_t index) const override;
    void setVideo4KTransport(size_t index) override;
    size_t currentVideo4KTransport() const override;
    double deviceLatency() const override;
    Timing timing() const override;
    VideoFormat format() const override;
    size_t width() const override;
    size_t height() const override;
    bool willBlockOnTransfer() const override;
    size_t asyncMaxMappedBuffers() const override;
    bool isStereo() const override;
    bool isDualStereo() const override;
    // Configures the board for the chosen formats and options and makes the
    // ring of board frames. Throws, before touching the board, for a data
    // format or ring size it cannot play.
    void open(const std::vector<std::string>& args) override;
    void close() override;
    bool isOpen() const override;
    void clearCaches() const override;
    void syncBuffers() const override;

    // The per-frame path, on the host's OpenGL thread.
    void bind(const ZolGLF::GLVideoDevice* glDevice) const override;
    void bind2(const ZolGLF::GLVideoDevice* left, const ZolGLF::GLVideoDevice* right) const override;
    void unbind() const override;
    // True for the first three frames of a run, then once per frame the board completed.
    bool readyForTransfer() const override;
    void transfer(const ZolGLF::GLFBO* fbo) const override;
    void transfer2(const ZolGLF::GLFBO* left, const ZolGLF::GLFBO* right) const override;
    // The audio of the next new picture: at most `count` sample frames, the
    // rest of the frame's share silent; null stops audio until the next call.
    void transferAudio(void* samples, size_t count) const override;

    // From the driver's callbacks: the board is done with a frame (schedule
    // the next), and it asks for audio (start playback after the preroll).
    void scheduledFrameCompleted();
    void renderAudioSamples(bool preroll);

  private:
    void transferChannel(size_t channel, const ZolGLF::GLFBO* fbo) const;
    void transferChannelPBO(size_t channel, const ZolGLF::GLFBO* fbo, IDeckLinkMutableVideoFrame* frame) const;
    void transferChannelReadPixels(const ZolGLF::GLFBO* fbo, IDeckLinkMutableVideoFrame* frame) const;
    // Steps 3-5 of a transfer: the clock, the preroll frames and the audio preroll.
    void advanceRun() const;
    // Converts a read-back picture (rows bottom first, as OpenGL gives them)
    // into the frame's pixel format, in the frame's memory.
    void convertInto(const void* readBack, IDeckLinkMutableVideoFrame* frame) const;
    // Bytes of one read-back pixel of the current data format.
    size_t readBackPixelSize() const;
    // The current frame: in stereo the left frame of the current pair.
    IDeckLinkMutableVideoFrame* frameToSchedule() const;
    // Places the current frame at the next slot of the board's timeline,
    // with the latest audio when the picture is new.
    void scheduleFrame() const;
    // Under m_audioMutex.
    void scheduleAudio(int64_t position) const;
    void reportSkippedFrame() const;
    // Open's run state, audio blocks and callbacks; close's counterpart.
    void startRun();
    void stopRun();
    // The pixel formats the board plays in mode with the current transport.
    std::vector<DeckLinkDataFormat> dataFormatsFor(BMDDisplayMode mode) const;
    // Idle black output and the transport's SDI links.
    void configureBoard();
    // Size and rate of mode, from the board's own list.
    void readDisplayMode(BMDDisplayMode mode);
    void makeFrameRing(const DeckLinkDataFormat& data);
    // Releases the frames and the stereo pairs.
    void releaseFrameRing();
    // Parses the hdmi-hdr-metadata option's text (absent: no HDR signalling).
    void readHDRMetadata(const std::optional<std::string>& text);
    // Makes frames 2k and 2k + 1 of the ring one stereo pair each.
    void pairStereoFrames();
    // For scheduling: the HDR metadata of the open written into frame, when it
    // was given and parsed; the stereo pair whose right eye is right (null for
    // any other frame).
    void setHDRMetadataOnFrame(IDeckLinkVideoFrame* frame) const;
    StereoVideoFrame::Provider* stereoProviderFor(IDeckLinkMutableVideoFrame* right) const;

    // Whether the board plays mode in pixel format with flags.
    bool supports(BMDDisplayMode mode, BMDPixelFormat pixelFormat, BMDSupportedVideoModeFlags flags) const;

    std::vector<DeckLinkVideoFormat> m_videoFormats;
    std::vector<DeckLinkDataFormat> m_dataFormats;
    IDeckLinkOutput* m_outputDevice;
    IDeckLink* m_device;
    IDeckLinkConfiguration* m_configuration = nullptr;
    mutable std::deque<IDeckLinkMutableVideoFrame*> m_outputFrames;
    // The pairs of the ring, keyed by their right frame.
    std::map<IDeckLinkMutableVideoFrame*, Owned<StereoVideoFrame::Provider>> m_stereoProviders;
    HDRMetadata m_hdrMetadata;
    bool m_useHDRMetadata = false;
    bool m_usePBO = true;
    size_t m_ringBufferSize = 5;
    size_t m_outputRingSize = 5;
    std::atomic<bool> m_isOpen{false};
    bool m_stereo = false;
    size_t m_width = 0;
    size_t m_height = 0;
    BMDTimeValue m_frameDuration = 0;
    BMDTimeScale m_timeScale = 0;
    size_t m_videoFormat = 0;
    size_t m_video4KTransport = 1;
    size_t m_dataFormat = 0;
    size_t m_syncMode = 0;
    size_t m_syncSource = 0;
    size_t m_audioFormat = 0;

    // The run: read-back, scheduling and audio.
    GLenum m_glFormat = 0;
    GLenum m_glType = 0;
    int64_t m_framesPerSecond = 0;
    mutable ZolGLF::PixelPackRing m_pboRing;
    // The buffer read on the previous transfer of a channel (entry 1 for the
    // first channel of a stereo device).
    mutable ZolGLF::PixelPackRing::Slot* m_lastPBO[2] = {nullptr, nullptr};
    // The host's direct read-back before conversion.
    mutable std::vector<unsigned char> m_readBack;
    mutable std::atomic<IDeckLinkMutableVideoFrame*> m_currentOutputFrame{nullptr};
    // In stereo: the pair whose right eye the last transfer filled.
    mutable std::atomic<StereoVideoFrame::Provider*> m_currentStereoProvider{nullptr};
    mutable size_t m_readyForTransferCalls = 0;
    mutable std::mutex m_videoMutex;
    mutable bool m_frameCompleted = true;
    // Guards what scheduling touches (the count, the last frame, the audio blocks).
    mutable std::mutex m_audioMutex;
    mutable int64_t m_scheduledFrameCount = 0;
    mutable IDeckLinkVideoFrame* m_previouslyScheduledFrame = nullptr;
    mutable bool m_hasAudio = false;
    size_t m_audioChannels = 0;
    size_t m_audioBytesPerSample = 0;
    size_t m_audioBlockSamples = 0;
    mutable std::vector<unsigned char> m_audioBuffers[2];
    // The block the next transferAudio fills.
    mutable size_t m_audioBufferIndex = 0;
    mutable ZolUtil::Timer m_skippedFrameTimer{false};
    DeckLinkCallbacks m_callbacks{*this};

    // The verbose option of the last open, of any device.
    static bool m_infoFeedback;
};

} // namespace BmdOutput

#endif
