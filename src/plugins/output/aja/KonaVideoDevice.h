#ifndef AJAOUTPUT_KONAVIDEODEVICE_H
#define AJAOUTPUT_KONAVIDEODEVICE_H

#include "AJAModule.h"
#include "KonaFormats.h"

#include <ZolGLF/GL.h>
#include <ZolGLF/GLBindableVideoDevice.h>
#include <lattix/thread_group.h>
#include <ntv2/Card.h>

#include <ZolUtil/Timer.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace AjaOutput {

// The output device of one board: its format lists, options and the board's
// set-up from open to close.
class KonaVideoDevice : public ZolGLF::GLBindableVideoDevice
{
  public:
    // One slot of a channel's frame ring. Copies get fresh locks and never
    // inherit the reader's hold on the image.
    struct FrameData
    {
        FrameData() = default;
        FrameData(const FrameData& other);
        FrameData& operator=(const FrameData& other);

        // Each lock reports a wait longer than a millisecond in verbose mode.
        void lockImage(const char* who);
        void lockAudio(const char* who);
        void lockState(const char* who);

        const ZolGLF::GLFBO* fbo = nullptr;
        GLuint pbo = 0;
        uint8_t* mappedData = nullptr;
        uint8_t* hostData = nullptr; // malloc'ed, freed by the channel
        std::vector<int32_t> audioData;
        int32_t slotState = 0;
        bool readerHoldsImage = false;
        std::mutex imageMutex;
        std::mutex audioMutex;
        std::mutex stateMutex;
    };

    // One output channel and its ring of slots.
    struct VideoChannel
    {
        VideoChannel(NTV2Channel channel, size_t frameBytes, size_t ringSize);
        ~VideoChannel();
        VideoChannel(const VideoChannel&) = delete;
        VideoChannel& operator=(const VideoChannel&) = delete;

        size_t frameBytes;
        AUTOCIRCULATE_STATUS status{NTV2CROSSPOINT_CHANNEL1}; // the transfer thread's own
        // The state and level last seen, for the other threads.
        std::atomic<int> publishedState{NTV2_AUTOCIRCULATE_DISABLED};
        std::atomic<ULWord> publishedLevel{0};
        AUTOCIRCULATE_TRANSFER transfer;
        NTV2Channel channel;
        std::vector<FrameData> frames;
    };

    KonaVideoDevice(AJAModule* module, const std::string& name, unsigned deviceIndex, unsigned applicationCode,
                    OperationMode mode);
    ~KonaVideoDevice() override;

    size_t numVideoFormats() const override;
    VideoFormat videoFormatAtIndex(size_t index) const override;
    void setVideoFormat(size_t index) override;
    size_t currentVideoFormat() const override;
    size_t numDataFormats() const override;
    DataFormat dataFormatAtIndex(size_t index) const override;
    void setDataFormat(size_t index) override;
    size_t currentDataFormat() const override;
    size_t numAudioFormats() const override;
    AudioFormat audioFormatAtIndex(size_t index) const override;
    void setAudioFormat(size_t index) override;
    size_t currentAudioFormat() const override;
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

    Resolution resolution() const override;
    Offset offset() const override;
    Timing timing() const override;
    VideoFormat format() const override;
    size_t width() const override;
    size_t height() const override;
    void open(const std::vector<std::string>& args) override;
    void close() override;
    bool isOpen() const override;
    void clearCaches() const override {}
    void syncBuffers() const override {}

    virtual void makeCurrent() const {}

    // The frame path: bind starts the transfer thread, each transfer reads a
    // frame back into the slot ring, unbind stops the thread.
    void bind(const ZolGLF::GLVideoDevice* glDevice) const override;
    void bind2(const ZolGLF::GLVideoDevice* a, const ZolGLF::GLVideoDevice* b) const override;
    void unbind() const override;
    void transfer(const ZolGLF::GLFBO* fbo) const override;
    void transfer2(const ZolGLF::GLFBO* left, const ZolGLF::GLFBO* right) const override;
    bool willBlockOnTransfer() const override;
    double outputTime() const override;
    double inputTime() const override { return 0.0; }
    size_t asyncMaxMappedBuffers() const override { return m_ringSize; }
    double deviceLatency() const override;
    bool isStereo() const override { return m_stereo; }
    bool isDualStereo() const override { return isStereo(); }
    void audioFrameSizeSequence(std::vector<size_t>& sizes) const override;
    // The audio of the frame the next transfer reads back.
    void transferAudio(void* samples, size_t frames) const override;
    // 16, 8 or 6: the board channels that carry the current audio format.
    size_t audioFormatChannelCountForCard() const;
    // Copies `count` blocks of `blockSize` bytes, block k at k * blockSize on both sides.
    static void packBufferCopy(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t blockSize, size_t count);

    // The transfer thread's body.
    void threadMain() const;

    bool tsiEnabled() const { return m_video4KTransportValue == 1; }
    unsigned appID() const { return m_applicationCode; }
    // Adopts the board's own set-up: enabled channels, their formats and VPIDs.
    void queryCard() const;

    // Verbose mode, shared by every device of the process (the last open decides).
    static std::atomic<bool> m_infoFeedback;

  private:
    struct CurrentVideoFormat
    {
        int width = 0;
        int height = 0;
        float pixelAspect = 0.0f;
        float hz = 0.0f;
        std::string description;
        NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    };

    struct CurrentDataFormat
    {
        std::string description;
        NTV2FrameBufferFormat format = NTV2_FBF_INVALID;
        InternalDataFormat iformat = RGB8;
        uint32_t flags = 0;
    };

    struct ParsedOptions;

    // A format record as the host reads it (pixel scale 1).
    static VideoFormat hostVideoFormat(int width, int height, float pixelAspect, float hz,
                                       const std::string& description);

    void readCapabilities();
    void buildFormatLists(bool allFormats);
    ParsedOptions parseOptions(const std::vector<std::string>& args);
    void applyOptions(const ParsedOptions& options);
    void openBoard();
    void acquireBoard(bool disableTasks);
    void setUpLinks(const KonaVideoFormat& video, const KonaDataFormat& data, bool levelA);
    void setLimiting(const KonaDataFormat& data, const ParsedOptions& options);
    void setReadBackMethod(const ParsedOptions& options);
    void adoptControlPanelSetUp();
    void programBoard(const KonaVideoFormat& video, const KonaDataFormat& data, const ParsedOptions& options,
                      unsigned frameStores);
    void route(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);
    void setSizesAndReadFormats();
    void createChannelsAndAudio();
    void initAutoCirculate();
    // Readies channel k's AutoCirculate for output (the board goes to INIT).
    bool initChannelForOutput(size_t k) const;
    [[noreturn]] void failOpen();
    void destroyChannels();

    // Signal routing, one operation per layout, and its steps.
    void info(const char* text) const;
    ULWord vpid(const KonaVideoFormat& video, const KonaDataFormat& data, int vpidChannel) const;
    void connect(NTV2InputCrosspointID input, NTV2OutputCrosspointID output);
    void configureOutput(UWord output, NTV2Standard standard, bool squaresOff);
    void routeAudio(UWord output, bool ds2);
    void disableTransmit23();
    void hdmiTail(const KonaDataFormat& data);
    // Outputs 1 and 2 of a stereo routing; returns output 1's VPID.
    ULWord stereoSetUp(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data, bool ds2);
    // SDI 5 as a monitor of the left eye.
    void stereoMonitorOutput(NTV2Standard standard, ULWord v0);
    void quadSetUp(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data, bool rgb);
    void routeMux(bool enable);
    void routeCSC(bool tsi, bool skip);
    void route4KDownConverter(bool tsi, bool rgb);
    void routeMonitorOut(bool tsi, bool rgb);
    void routeHDMI(NTV2Standard standard, const KonaDataFormat& data, bool tsi, bool rgb);
    void routeMonoRGB(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);
    void routeStereoRGB(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);
    void routeQuadRGB(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);
    void routeMonoYUV(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);
    void routeStereoYUV(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);
    void routeQuadYUV(NTV2Standard standard, const KonaVideoFormat& video, const KonaDataFormat& data);

    // The frame path (see bind).
    void lockDevice(bool lock, const char* who) const;
    void showAutoCirculateState(NTV2AutoCirculateState state, int level) const;
    void transferChannel(size_t channelIndex, const ZolGLF::GLFBO* fbo) const;
    void transferChannelPBO(VideoChannel* channel, const ZolGLF::GLFBO* fbo) const;
    void transferChannelReadPixels(VideoChannel* channel, const ZolGLF::GLFBO* fbo) const;
    // Completes the read-back the previous call started into slot `slot`.
    void completePBORead(FrameData& slot) const;
    // Hands slot `slot` of channel `channel` to the board.
    void sendSlot(VideoChannel& channel, FrameData& slot) const;
    // Bytes of a frame as the board takes it.
    size_t boardFrameBytes() const;
    bool stopRequested() const;
    void startGPUTransfer() const;
    void endGPUTransfer() const;
    void startAJATransfer() const;
    void endAJATransfer() const;
    void writeProfile() const;

  public:
    // The HDMI bit depth for a frame-buffer format, or the override.
    NTV2HDMIBitDepth getHDMIOutBitDepth(NTV2FrameBufferFormat format) const;
    // HDMI HDR metadata: "rx,ry,gx,gy,bx,by,wx,wy,minML,maxML,mCLL,mFALL,eotf,smdID".
    // False (and the record unchanged) for text without fourteen fields.
    bool parseHDMIHDRMetadata(std::string text);
    // Hands the record to a board that can send HDR over HDMI.
    void setHDMIHDRMetadata();
    const HDRFloatValues& hdrValues() const { return m_hdrValues; }

  private:
    unsigned m_applicationCode;
    unsigned m_deviceIndex;
    NTV2DeviceID m_deviceID = NTV2DeviceID(0xFFFFFFFF);
    mutable std::unique_ptr<CNTV2Card> m_card;
    NTV2EveryFrameTaskMode m_savedTaskMode = NTV2_TASK_MODE_INVALID;
    OperationMode m_operationMode;
    mutable std::vector<NTV2Channel> m_channels;
    mutable std::vector<std::pair<ULWord, ULWord>> m_channelVPIDs;
    std::vector<KonaVideoFormat> m_videoFormats;
    std::vector<KonaDataFormat> m_dataFormats;
    mutable CurrentVideoFormat m_currentVideo;
    mutable CurrentDataFormat m_currentData;
    bool m_stereo = false;
    bool m_quad4K = false;
    bool m_quad8K = false;

    // Board capabilities, read once.
    bool m_bidirectionalSDI = false;
    unsigned m_numVideoOutputs = 0;
    unsigned m_numVideoChannels = 0;
    bool m_canDoDualLink = false;
    bool m_canDo3GOut = false;
    unsigned m_hdmiVersion = 0;
    bool m_canDoHDMIOutStereo = false;
    bool m_hasCSC = false;
    unsigned m_numHDMIOutputs = 0;
    uint16_t m_maxAudioChannels = 0;
    bool m_canDoAudio96K = false;

    bool m_hardwarePause = false;
    bool m_profile = false;
    bool m_acquire = false;
    bool m_acquired = false;
    bool m_usePBO = false;
    bool m_immediateCopy = false;
    bool m_enable3GA = false;
    bool m_enable3G = false;
    bool m_enable3GB = false;
    bool m_dualLink = false;
    mutable bool m_yuvInternalFormat = false;
    bool m_simpleRouting = false;
    bool m_hdrMetadataGiven = false;
    HDRFloatValues m_hdrValues;

    mutable lattix::thread_group m_threadGroup{0};
    bool m_workerAdded = false;
    mutable std::mutex m_deviceMutex;

    // The ring, under the device lock.
    mutable size_t m_writeCount = 0;
    mutable size_t m_writeIndex = 0;
    mutable size_t m_readCount = 0;
    mutable size_t m_readIndex = 0;
    mutable bool m_stopRequested = false;
    mutable bool m_loopFinished = false;
    mutable bool m_startingFlag = false;
    mutable bool m_hardwarePaused = false;
    mutable std::atomic<size_t> m_lastBufferLevel{0};
    mutable int m_lastShownState = -1; // transfer thread only
    mutable int m_lastShownLevel = -1;
    mutable bool m_bound = false;
    mutable bool m_circulationStopped = false; // unbind stopped AutoCirculate

    // The timing profile (option profile).
    mutable ZolUtil::Timer m_profileTimer;
    mutable std::vector<double> m_GPUStart, m_GPUDuration, m_NTV2Begin, m_NTV2Duration;
    mutable std::mutex m_profileMutex;

    size_t m_videoFormatIndex = 0;
    NTV2VideoFormat m_requestedVideoFormat = NTV2_FORMAT_UNKNOWN;
    size_t m_dataFormatIndex = 0;
    NTV2FrameBufferFormat m_requestedBufferFormat = NTV2_FBF_INVALID;
    size_t m_audioFormatIndex = 0;
    size_t m_syncModeIndex = 0;
    uint32_t m_syncModeValue = 0;
    size_t m_syncSourceIndex = 0;
    uint32_t m_syncSourceValue = 0;
    size_t m_video4KTransportIndex = 0;
    uint32_t m_video4KTransportValue = 0;

    mutable int m_frameRate = 0;
    mutable int m_width = 0;
    mutable int m_height = 0;
    bool m_deviceOpen = false;
    size_t m_frameBytes = 0;
    size_t m_rowBytes = 0;
    size_t m_ringSize = 4;
    size_t m_prerollFrames = 3;
    GLenum m_glInternalFormat = GL_RGBA;
    GLenum m_glReadFormat = GL_RGBA;
    GLenum m_glReadType = GL_UNSIGNED_BYTE;
    int m_hdmiOutputBitDepth = 0;
    mutable bool m_autoCirculateStarted = false;
    std::vector<std::unique_ptr<VideoChannel>> m_videoChannels;
};

// Reports a failed board call in verbose mode; `site` tells the calls apart.
void checkForFalse(bool ok, bool verbose, int site);

} // namespace AjaOutput

#endif
