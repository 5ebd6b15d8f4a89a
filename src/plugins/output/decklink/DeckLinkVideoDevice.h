#ifndef BMDOUTPUT_DECKLINKVIDEODEVICE_H
#define BMDOUTPUT_DECKLINKVIDEODEVICE_H

#include "DeckLinkFormats.h"
#include "DeckLinkOwned.h"
#include "HDRMetadata.h"
#include "StereoVideoFrame.h"

#include <DeckLinkAPI.h>
#include <ZolGLF/GLBindableVideoDevice.h>

#include <deque>
#include <map>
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

  private:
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
    std::deque<IDeckLinkMutableVideoFrame*> m_outputFrames;
    // The pairs of the ring, keyed by their right frame.
    std::map<IDeckLinkMutableVideoFrame*, Owned<StereoVideoFrame::Provider>> m_stereoProviders;
    HDRMetadata m_hdrMetadata;
    bool m_useHDRMetadata = false;
    bool m_usePBO = true;
    size_t m_ringBufferSize = 5;
    size_t m_outputRingSize = 5;
    bool m_isOpen = false;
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

    // The verbose option of the last open, of any device.
    static bool m_infoFeedback;
};

} // namespace BmdOutput

#endif
