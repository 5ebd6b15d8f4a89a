/*
 * Supplies the behaviour a video device has until a subclass overrides it: no formats or modes to
 * choose from, unit scale, no device latency. On top of that sit the frame clock, the audio
 * cadence, the latency sums and the identifiers. Rates and identifiers go through the format
 * queries, so a device that overrides those gets matching results. incrementClock() advances the
 * frame count, from which both the next output time and the place in the audio cadence follow.
 */
#include "ZolApp/VideoDevice.h"

#include "StringHash.h"
#include "ZolApp/VideoModule.h"

#include <boost/asio/ip/host_name.hpp>

#include <algorithm>

namespace ZolApp {

VideoDevice::VideoDevice(VideoModule* module, const std::string& name, unsigned capabilities)
    : EventNode(name.c_str()), m_name(name), m_capabilities(capabilities), m_module(module), m_physicalDevice(this)
{
}

VideoDevice::~VideoDevice() = default;

size_t VideoDevice::numAudioFormats() const { return 0; }
VideoDevice::AudioFormat VideoDevice::audioFormatAtIndex(size_t) const { return AudioFormat(); }
// Drops the cached cadence so that the next audio query asks the device again. setVideoFormat does
// the same, because samples per frame depend on the frame rate too.
void VideoDevice::setAudioFormat(size_t) { m_audioFrameSizes.clear(); }
size_t VideoDevice::currentAudioFormat() const { return 0; }
void VideoDevice::beginTransfer() const {}
void VideoDevice::endTransfer() const {}
void VideoDevice::audioFrameSizeSequence(std::vector<size_t>&) const {}

// Position in the repeating cadence. At 48 kHz and 30000/1001 frames a second a device may give
// 1602, 1601, 1602, 1601, 1602; frame 7 then has index 7 % 5 = 2.
size_t VideoDevice::currentAudioFrameSizeIndex() const
{
    if (m_audioFrameSizes.empty()) audioFrameSizeSequence(m_audioFrameSizes);
    // A device without a cadence has no sample count to give.
    if (m_audioFrameSizes.empty()) return 0;
    return m_frameCount % m_audioFrameSizes.size();
}

size_t VideoDevice::currentAudioFrameSize() const
{
    // Filled here as well, since an overridden index method need not touch the cache. The empty
    // check after it also keeps the modulo below from dividing by zero.
    if (m_audioFrameSizes.empty()) audioFrameSizeSequence(m_audioFrameSizes);
    if (m_audioFrameSizes.empty()) return 0;
    // The index comes from a virtual a device may override: keep it in range.
    return m_audioFrameSizes[currentAudioFrameSizeIndex() % m_audioFrameSizes.size()];
}

void VideoDevice::transferAudio(void*, size_t) const {}
double VideoDevice::outputTime() const { return m_nextFrameSeconds; }
double VideoDevice::inputTime() const { return 0.0; }

// Count and time go back together, as the next incrementClock() derives the time from the count.
// The audio cadence restarts with them.
void VideoDevice::resetClock() const
{
    m_frameCount = 0;
    m_nextFrameSeconds = 0.0;
}

double VideoDevice::nextFrameTime() const { return m_nextFrameSeconds; }
size_t VideoDevice::nextFrame() const { return m_frameCount; }
bool VideoDevice::willBlockOnTransfer() const { return false; }
size_t VideoDevice::asyncMaxMappedBuffers() const { return 1; }
std::string VideoDevice::hardwareIdentification() const { return m_name; }
size_t VideoDevice::numVideoFormats() const { return 0; }
VideoDevice::VideoFormat VideoDevice::videoFormatAtIndex(size_t) const { return VideoFormat(); }
void VideoDevice::setVideoFormat(size_t) { m_audioFrameSizes.clear(); }
size_t VideoDevice::currentVideoFormat() const { return 0; }
size_t VideoDevice::numDataFormats() const { return 0; }

// Each index gives the same half-float format, so a GLFBO made for a device without formats of its
// own still finds a usable one.
VideoDevice::DataFormat VideoDevice::dataFormatAtIndex(size_t) const
{
    DataFormat format;
    format.iformat = RGBA16F;
    return format;
}

void VideoDevice::setDataFormat(size_t) {}
size_t VideoDevice::currentDataFormat() const { return 0; }
size_t VideoDevice::numSyncModes() const { return 0; }
VideoDevice::SyncMode VideoDevice::syncModeAtIndex(size_t) const { return SyncMode(); }
void VideoDevice::setSyncMode(size_t) {}
size_t VideoDevice::currentSyncMode() const { return 0; }
size_t VideoDevice::numSyncSources() const { return 0; }
VideoDevice::SyncSource VideoDevice::syncSourceAtIndex(size_t) const { return SyncSource(); }
void VideoDevice::setSyncSource(size_t) {}
size_t VideoDevice::currentSyncSource() const { return 0; }
size_t VideoDevice::numVideo4KTransports() const { return 0; }
VideoDevice::Video4KTransport VideoDevice::video4KTransportAtIndex(size_t) const { return Video4KTransport(); }
void VideoDevice::setVideo4KTransport(size_t) {}
size_t VideoDevice::currentVideo4KTransport() const { return 0; }
double VideoDevice::deviceLatency() const { return 0.0; }
VideoDevice::Offset VideoDevice::offset() const { return Offset(); }
float VideoDevice::pixelScale() const { return 1.0f; }
float VideoDevice::pixelAspect() const { return 1.0f; }
// The internal queries fall back on the outward ones, so a device that overrides only resolution()
// stays consistent.
VideoDevice::Resolution VideoDevice::internalResolution() const { return resolution(); }
VideoDevice::Offset VideoDevice::internalOffset() const { return offset(); }
VideoDevice::Timing VideoDevice::internalTiming() const { return timing(); }
VideoDevice::VideoFormat VideoDevice::internalFormat() const { return format(); }
size_t VideoDevice::internalWidth() const { return width(); }
size_t VideoDevice::internalHeight() const { return height(); }
bool VideoDevice::isStereo() const { return false; }
bool VideoDevice::isDualStereo() const { return false; }
void VideoDevice::syncBuffers() const {}
bool VideoDevice::isSyncing() const { return false; }
void VideoDevice::blockUntilSyncComplete() const {}
VideoDevice::ColorProfile VideoDevice::colorProfile() const { return ColorProfile(); }
void VideoDevice::setPhysicalDevice(VideoDevice* device) { m_physicalDevice = device; }
float VideoDevice::devicePixelRatio() const { return 1.0f; }

// Frames per second of the selected video format. The clock and latency sums divide by it, so a
// device that uses them needs a format with a non-zero hz.
double VideoDevice::currentRate() const
{
    return static_cast<double>(videoFormatAtIndex(currentVideoFormat()).hz);
}

void VideoDevice::incrementClock() const
{
    // Time is count over rate, not a running sum, so rounding errors do not build up: at 24 Hz,
    // frame 48 gives 48 / 24 = 2.0 seconds.
    ++m_frameCount;
    // The rate is looked up every frame, so a new video format takes effect at once.
    m_nextFrameSeconds = static_cast<double>(m_frameCount) / currentRate();
}

// Turns a delay in frames into seconds: 3 frames at 24 Hz are 0.125.
double VideoDevice::frameLatencyInSeconds() const
{
    return m_frameLatencyFrames / currentRate();
}

// Adds the device's own delay, the one counted in frames and the fixed one. With no device delay,
// 2 frames at 25 Hz and 0.05 fixed, that is 0 + 0.08 + 0.05 = 0.13 seconds.
double VideoDevice::totalLatencyInSeconds() const
{
    return deviceLatency() + m_frameLatencyFrames / currentRate() + m_fixedLatencySeconds;
}

// Joins the parts with slashes from widest to narrowest: module M, device D, video format V and
// data format F give "M/D/V/F" for VideoDataFormatID and "M/D/V" for VideoFormatID. Without a
// module the first part is empty, as in "/D" for DeviceID. A type outside the list yields an empty
// string.
std::string VideoDevice::humanReadableID(IDType type) const
{
    const VideoFormat video = videoFormatAtIndex(currentVideoFormat());
    const DataFormat data = dataFormatAtIndex(currentDataFormat());
    const std::string module = m_module ? m_module->name() : std::string();
    switch (type)
    {
    case HostVideoDataFormatID:
        // host_name() asks the system and throws if that fails; the other kinds do not call it.
        return boost::asio::ip::host_name() + "/" + module + "/" + m_name + "/" + video.description + "/" +
               data.description;
    case VideoDataFormatID: return module + "/" + m_name + "/" + video.description + "/" + data.description;
    case VideoFormatID: return module + "/" + m_name + "/" + video.description;
    case DataFormatID: return module + "/" + m_name + "/" + data.description;
    case DeviceID: return module + "/" + m_name;
    case ModuleID: return module;
    }
    return std::string();
}

// Spaces are dropped before hashing, so the descriptions "10 bit" and "10bit" give one id. As the
// host stores these values, a change to the text built by humanReadableID would no longer match
// ids already saved.
size_t VideoDevice::hashID(IDType type) const
{
    std::string text = humanReadableID(type);
    // std::remove only shifts the kept characters forward; erase then cuts off the leftover tail.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return static_cast<size_t>(stringHash(text));
}

// Sizes as the pixels are read back, which for the Y'CbCr formats is as RGB: YCbCr8_422 takes 3
// bytes here, not the 2 of packed 8-bit 4:2:2. The values have to agree with the format and type
// pairs in the GL table. An unknown format gives 0.
size_t VideoDevice::pixelSizeInBytes(InternalDataFormat format)
{
    switch (format)
    {
    case RGB8: return 3;
    case RGBA8: return 4;
    case BGRA8: return 4;
    case RGB16: return 6;
    case RGBA16: return 8;
    case RGB10X2: return 4;
    case RGB10X2Rev: return 4;
    case RGB16F: return 6;
    case RGBA16F: return 8;
    case RGB32F: return 12;
    case RGBA32F: return 16;
    case YCbCr8A: return 3;
    case YCbCr8_422: return 3;
    case YCbCr8B: return 3;
    case YCbCr10_422: return 4;
    case YCbCr10_V210: return 4;
    case YCbCr16_P216: return 4;
    }
    return 0;
}

} // namespace ZolApp
