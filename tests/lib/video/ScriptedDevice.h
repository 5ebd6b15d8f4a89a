/*
 * Provides a video module and device whose answers come from plain public members, so a test can
 * set up formats, latency and cadence without hardware. The device overrides the virtual queries
 * and leaves the clock, latency sums, cadence caching and identifiers to the base class, which
 * calls back into these overrides. The selected video format index feeds format(), and through it
 * the width and height. Two free helpers build format records for the lists.
 */
#ifndef ZOLTEST_VIDEO_SCRIPTEDDEVICE_H
#define ZOLTEST_VIDEO_SCRIPTEDDEVICE_H

#include <ZolApp/VideoDevice.h>
#include <ZolApp/VideoModule.h>

#include <string>
#include <vector>

// A module with a name of the test's choice.
class NamedModule : public ZolApp::VideoModule
{
  public:
    explicit NamedModule(std::string name) : m_moduleName(std::move(name)) {}
    std::string name() const override { return m_moduleName; }

  private:
    std::string m_moduleName;
};

// A device whose formats, latency and audio cadence the test sets.
class ScriptedDevice : public ZolApp::VideoDevice
{
  public:
    ScriptedDevice(ZolApp::VideoModule* module, const std::string& name, unsigned capabilities = 0)
        : VideoDevice(module, name, capabilities)
    {
    }

    std::vector<VideoFormat> videoFormats;
    std::vector<DataFormat> dataFormats;
    // Handed to the base when it asks for the sequence; a later change is seen only once the base
    // asks again.
    std::vector<size_t> cadence;
    double latency = 0.0;
    // Mutable because the const audioFrameSizeSequence counts its calls here, which lets a test
    // prove that the base caches the answer.
    mutable int cadenceRequests = 0;

    size_t numVideoFormats() const override { return videoFormats.size(); }
    VideoFormat videoFormatAtIndex(size_t i) const override
    {
        // An index past the end gives a default format, so a device with an empty list can still
        // answer format(), width() and height().
        return i < videoFormats.size() ? videoFormats[i] : VideoFormat();
    }
    void setVideoFormat(size_t i) override
    {
        // The base must hear of the change as well: the cadence test expects a fresh sequence
        // after it.
        VideoDevice::setVideoFormat(i);
        m_video = i;
    }
    size_t currentVideoFormat() const override { return m_video; }
    size_t numDataFormats() const override { return dataFormats.size(); }
    DataFormat dataFormatAtIndex(size_t i) const override
    {
        // Out of range falls back to the base's own answer, unlike the video formats above.
        return i < dataFormats.size() ? dataFormats[i] : VideoDevice::dataFormatAtIndex(i);
    }
    void setDataFormat(size_t i) override { m_data = i; }
    size_t currentDataFormat() const override { return m_data; }
    void audioFrameSizeSequence(std::vector<size_t>& sizes) const override
    {
        ++cadenceRequests;
        sizes = cadence;
    }
    double deviceLatency() const override { return latency; }

    Resolution resolution() const override { return Resolution(); }
    Timing timing() const override { return Timing(); }
    VideoFormat format() const override { return videoFormatAtIndex(m_video); }
    size_t width() const override { return format().width; }
    size_t height() const override { return format().height; }
    void open(const std::vector<std::string>&) override {}
    void close() override {}
    bool isOpen() const override { return true; }
    void clearCaches() const override {}

  private:
    size_t m_video = 0;
    size_t m_data = 0;
};

// Square pixels at scale 1; only size, rate and description vary between tests.
inline ZolApp::VideoDevice::VideoFormat videoFormat(size_t width, size_t height, float hz, std::string description)
{
    ZolApp::VideoDevice::VideoFormat f;
    f.width = width;
    f.height = height;
    f.pixelAspect = 1.0f;
    f.pixelScale = 1.0f;
    f.hz = hz;
    f.description = std::move(description);
    return f;
}

inline ZolApp::VideoDevice::DataFormat dataFormat(ZolApp::VideoDevice::InternalDataFormat iformat,
                                                  std::string description)
{
    ZolApp::VideoDevice::DataFormat f;
    f.iformat = iformat;
    f.description = std::move(description);
    return f;
}

#endif
