#ifndef ZOLAPP_VIDEODEVICE_H
#define ZOLAPP_VIDEODEVICE_H

#include <ZolApp/EventNode.h>
#include <ZolAudio/Channels.h>
#include <ZolAudio/Format.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZolApp {

class VideoModule;

// One output of a video module: its format lists, a frame clock, latency
// figures and identifiers. The host is built against this class: the order
// of the virtual operations and the layout of the records are fixed.
class VideoDevice : public EventNode
{
  public:
    // Capability bits the framework itself reads (the others are the host's).
    enum Capability : unsigned
    {
        AudioOutput = 0x40,
        TextureTarget2D = 0x1000
    };

    // The pixel layout read back from OpenGL for a data format; devices
    // convert it to their wire format afterwards.
    enum InternalDataFormat : int32_t
    {
        RGB8 = 0,
        RGBA8 = 1,
        BGRA8 = 2,
        RGB16 = 3,
        RGBA16 = 4,
        RGB10X2 = 5,
        RGB10X2Rev = 6,
        RGB16F = 7,
        RGBA16F = 8,
        RGB32F = 9,
        RGBA32F = 10,
        YCbCr8A = 11,
        YCbCr8_422 = 12,
        YCbCr8B = 13,
        YCbCr10_422 = 14,
        YCbCr10_V210 = 15,
        YCbCr16_P216 = 16
    };

    // What humanReadableID and hashID describe.
    enum IDType
    {
        HostVideoDataFormatID = 0,
        VideoDataFormatID = 1,
        VideoFormatID = 2,
        DataFormatID = 3,
        DeviceID = 4,
        ModuleID = 5
    };

    struct VideoFormat
    {
        size_t width = 0;
        size_t height = 0;
        float pixelAspect = 0.0f;
        float pixelScale = 0.0f;
        float hz = 0.0f;
        std::string description;
    };

    struct DataFormat
    {
        InternalDataFormat iformat = RGB8;
        std::string description;
    };

    struct AudioFormat
    {
        double hz = 0.0;
        ZolAudio::Format prec = ZolAudio::Float32Format;
        size_t numChannels = 0;
        ZolAudio::Layout layout = ZolAudio::UnknownLayout;
        std::string description;
    };

    struct SyncMode
    {
        std::string description;
    };

    struct SyncSource
    {
        std::string description;
    };

    struct Video4KTransport
    {
        std::string description;
    };

    struct Resolution
    {
        size_t width = 0;
        size_t height = 0;
        float pixelAspect = 0.0f;
        float pixelScale = 0.0f;
    };

    struct Offset
    {
        int32_t x = 0;
        int32_t y = 0;
    };

    struct Timing
    {
        float hz = 0.0f;
    };

    struct ColorProfile
    {
        int32_t type = 0;
        std::string url;
        std::string description;
    };

    VideoDevice(VideoModule* module, const std::string& name, unsigned capabilities);
    ~VideoDevice() override;

    virtual size_t numAudioFormats() const;
    virtual AudioFormat audioFormatAtIndex(size_t index) const;
    // Also forgets the audio cadence, so it is asked for again.
    virtual void setAudioFormat(size_t index);
    virtual size_t currentAudioFormat() const;
    virtual void beginTransfer() const;
    virtual void endTransfer() const;
    // Samples per video frame, frame after frame, repeating.
    virtual void audioFrameSizeSequence(std::vector<size_t>& sizes) const;
    // The cadence entry of the next frame (0 when the device reports no cadence).
    virtual size_t currentAudioFrameSize() const;
    virtual size_t currentAudioFrameSizeIndex() const;
    virtual void transferAudio(void* samples, size_t count) const;
    virtual double outputTime() const;
    virtual double inputTime() const;
    virtual void resetClock() const;
    virtual double nextFrameTime() const;
    virtual size_t nextFrame() const;
    virtual bool willBlockOnTransfer() const;
    virtual size_t asyncMaxMappedBuffers() const;
    virtual std::string hardwareIdentification() const;
    virtual size_t numVideoFormats() const;
    virtual VideoFormat videoFormatAtIndex(size_t index) const;
    // Also forgets the audio cadence.
    virtual void setVideoFormat(size_t index);
    virtual size_t currentVideoFormat() const;
    virtual size_t numDataFormats() const;
    virtual DataFormat dataFormatAtIndex(size_t index) const;
    virtual void setDataFormat(size_t index);
    virtual size_t currentDataFormat() const;
    virtual size_t numSyncModes() const;
    virtual SyncMode syncModeAtIndex(size_t index) const;
    virtual void setSyncMode(size_t index);
    virtual size_t currentSyncMode() const;
    virtual size_t numSyncSources() const;
    virtual SyncSource syncSourceAtIndex(size_t index) const;
    virtual void setSyncSource(size_t index);
    virtual size_t currentSyncSource() const;
    virtual size_t numVideo4KTransports() const;
    virtual Video4KTransport video4KTransportAtIndex(size_t index) const;
    virtual void setVideo4KTransport(size_t index);
    virtual size_t currentVideo4KTransport() const;
    // Seconds.
    virtual double deviceLatency() const;
    virtual Resolution resolution() const = 0;
    virtual Offset offset() const;
    virtual Timing timing() const = 0;
    virtual VideoFormat format() const = 0;
    virtual size_t width() const = 0;
    virtual size_t height() const = 0;
    virtual float pixelScale() const;
    virtual float pixelAspect() const;
    virtual Resolution internalResolution() const;
    virtual Offset internalOffset() const;
    virtual Timing internalTiming() const;
    virtual VideoFormat internalFormat() const;
    virtual size_t internalWidth() const;
    virtual size_t internalHeight() const;
    virtual bool isStereo() const;
    virtual bool isDualStereo() const;
    virtual void open(const std::vector<std::string>& args) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void clearCaches() const = 0;
    virtual void syncBuffers() const;
    virtual bool isSyncing() const;
    virtual void blockUntilSyncComplete() const;
    virtual ColorProfile colorProfile() const;
    virtual void setPhysicalDevice(VideoDevice* device);
    virtual float devicePixelRatio() const;

    // Advances the clock by one frame of the current video format; devices
    // call it once per frame handed over.
    void incrementClock() const;

    double fixedLatency() const { return m_fixedLatencySeconds; }
    void setFixedLatency(double seconds) { m_fixedLatencySeconds = seconds; }
    double frameLatencyInFrames() const { return m_frameLatencyFrames; }
    void setFrameLatency(double frames) { m_frameLatencyFrames = frames; }
    double frameLatencyInSeconds() const;
    // deviceLatency() + frame latency in seconds + fixed latency.
    double totalLatencyInSeconds() const;

    // Module, device and format names joined with "/" (IDType); empty for an unknown type.
    std::string humanReadableID(IDType type) const;
    // A hash of humanReadableID with its spaces removed, equal for a device
    // across runs and builds.
    size_t hashID(IDType type) const;

    static size_t pixelSizeInBytes(InternalDataFormat format);

    const std::string& name() const { return m_name; }
    unsigned capabilities() const { return m_capabilities; }
    VideoModule* module() const { return m_module; }
    VideoDevice* physicalDevice() const { return m_physicalDevice; }
    // The host's switch for audio output; the framework never sets it.
    bool audioOutputEnabled() const { return m_audioOutputEnabled; }
    void setAudioOutputEnabled(bool enabled) { m_audioOutputEnabled = enabled; }

  protected:
    // The rate of the current video format, widened from float.
    double currentRate() const;

    // The fields in the host's order; the reserved words keep its layout.
    std::string m_name;
    unsigned m_capabilities;
    VideoModule* m_module;
    int32_t m_reserved0 = 0;
    bool m_audioOutputEnabled = false;
    double m_fixedLatencySeconds = 0.0;
    double m_frameLatencyFrames = 0.0;
    VideoDevice* m_physicalDevice;
    mutable std::vector<size_t> m_audioFrameSizes;
    mutable size_t m_frameCount = 0;
    mutable double m_nextFrameSeconds = 0.0;
    uint64_t m_reserved1[2] = {0, 0};
};

} // namespace ZolApp

#endif
