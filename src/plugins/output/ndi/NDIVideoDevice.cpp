/*
 * Holds the device's format choices and turns them into a running NDI sender. The setters mostly
 * just record an index; open() looks the rows up, derives sizes, cadence and buffers from them,
 * and creates the sender last. The per-frame transfers depend on that state and do nothing until
 * m_open is set. close() undoes it all, so a changed format needs a new open() to take effect.
 */
#include "NDIVideoDevice.h"

#include "AudioCadence.h"
#include "NDIModule.h"
#include "NDIOptions.h"

#include <ZolAudio/Format.h>
#include <ZolExc/Exception.h>
#include <ZolGLF/GLFormats.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <tuple>

namespace NDI {

namespace {

const unsigned ndiCapabilities = 0x126D;
// The cadence repeats after five frames at every rate of the table.
const size_t cadenceLength = 5;

// Bytes of one frame in the wire layout.
size_t sendBufferBytes(uint32_t fourCC, size_t width, size_t height)
{
    // At 1920x1080 both kinds of layout need 8,294,400 bytes: four per pixel for RGBA and BGRA, or
    // two planes of 4,147,200 for P216.
    switch (fourCC)
    {
    case NDIlib_FourCC_video_type_RGBA:
    case NDIlib_FourCC_video_type_BGRA: return height * 4 * width;
    // A 16-bit luma plane, then an interleaved 16-bit chroma plane of the same size.
    case NDIlib_FourCC_video_type_P216: return 2 * width * 2 * height;
    default:
        std::cout << "ERROR: Unknown data format." << std::endl;
        return height * 4 * width;
    }
}

} // namespace

// Static, so all devices share it and the latest open() decides.
bool NDIVideoDevice::m_isInfoFeedback = false;

NDIVideoDevice::NDIVideoDevice(NDIModule* module, const std::string& name)
    : GLBindableVideoDevice(module, name, ndiCapabilities), m_dataFormats(dataFormats()), m_ringSize(defaultRingBufferSize)
{
    // Layout and frame rate are placeholders that open() replaces from the chosen rows. The aspect
    // ratio, progressive type and timecode mode set below are not touched again in open().
    m_videoFrame.FourCC = NDIlib_FourCC_video_type_UYVY;
    m_videoFrame.frame_rate_N = 30000;
    m_videoFrame.frame_rate_D = 1001;
    // Zero tells NDI to assume square pixels.
    m_videoFrame.picture_aspect_ratio = 0.0f;
    m_videoFrame.frame_format_type = NDIlib_frame_format_type_progressive;
    m_videoFrame.timecode = NDIlib_send_timecode_synthesize;
    m_audioFrameSizes.assign(cadenceLength, 0);
    // NDIModule::open() keeps a device only if this list has entries.
    if (!m_dataFormats.empty()) m_videoFormats = videoFormats();
}

NDIVideoDevice::~NDIVideoDevice()
{
    // The qualified call makes plain that no override can run during destruction.
    if (m_open) NDIVideoDevice::close();
}

size_t NDIVideoDevice::numVideoFormats() const { return m_videoFormats.size(); }

NDIVideoDevice::VideoFormat NDIVideoDevice::videoFormatAtIndex(size_t index) const
{
    const NDIVideoFormat& row = m_videoFormats.at(index);
    VideoFormat format;
    format.width = size_t(row.width);
    format.height = size_t(row.height);
    format.pixelAspect = row.pixelAspect;
    format.pixelScale = 1.0f;
    format.hz = float(row.hz);
    format.description = row.description;
    return format;
}

void NDIVideoDevice::setVideoFormat(size_t index)
{
    // Too large an index selects the last row: 50 becomes 38 with 39 formats. format() and
    // timing() report the choice at once, while width() and height() keep the values of the last
    // open().
    m_videoFormat = std::min(index, m_videoFormats.size() - 1);
    m_dataFormats = dataFormats();
    m_audioFrameSizes.clear();
}

size_t NDIVideoDevice::currentVideoFormat() const { return m_videoFormat; }
size_t NDIVideoDevice::numDataFormats() const { return m_dataFormats.size(); }

NDIVideoDevice::DataFormat NDIVideoDevice::dataFormatAtIndex(size_t index) const
{
    const NDIDataFormat& row = m_dataFormats.at(index);
    DataFormat format;
    format.iformat = row.iformat;
    format.description = row.description;
    return format;
}

// Stored unchecked; an index beyond the table makes open() throw std::out_of_range.
void NDIVideoDevice::setDataFormat(size_t index) { m_dataFormat = index; }
size_t NDIVideoDevice::currentDataFormat() const { return m_dataFormat; }
size_t NDIVideoDevice::numAudioFormats() const { return audioFormats().size(); }

NDIVideoDevice::AudioFormat NDIVideoDevice::audioFormatAtIndex(size_t index) const
{
    const NDIAudioFormat& row = audioFormats().at(index);
    AudioFormat format;
    format.hz = double(row.sampleRate);
    format.prec = row.format;
    format.numChannels = row.channels;
    format.layout = row.layout;
    format.description = row.description;
    return format;
}

void NDIVideoDevice::setAudioFormat(size_t index)
{
    // Clamped to the last row like the video format, and likewise used from the next open() on.
    m_audioFormat = std::min(index, audioFormats().size() - 1);
    m_audioFrameSizes.clear();
}

size_t NDIVideoDevice::currentAudioFormat() const { return m_audioFormat; }
size_t NDIVideoDevice::numSyncModes() const { return syncModes().size(); }

NDIVideoDevice::SyncMode NDIVideoDevice::syncModeAtIndex(size_t index) const
{
    SyncMode mode;
    mode.description = syncModes().at(index).description;
    return mode;
}

void NDIVideoDevice::setSyncMode(size_t index) { m_syncMode = index; }
size_t NDIVideoDevice::currentSyncMode() const { return m_syncMode; }
size_t NDIVideoDevice::numSyncSources() const { return 0; }
NDIVideoDevice::SyncSource NDIVideoDevice::syncSourceAtIndex(size_t) const { return SyncSource(); }
size_t NDIVideoDevice::currentSyncSource() const { return 0; }

NDIVideoDevice::Timing NDIVideoDevice::timing() const
{
    // Gives the rounded rate of the table, such as 29.97, not the exact fraction sent with the
    // frames.
    Timing timing;
    timing.hz = float(m_videoFormats.at(m_videoFormat).hz);
    return timing;
}

NDIVideoDevice::VideoFormat NDIVideoDevice::format() const { return videoFormatAtIndex(m_videoFormat); }
size_t NDIVideoDevice::width() const { return m_width; }
size_t NDIVideoDevice::height() const { return m_height; }
double NDIVideoDevice::deviceLatency() const { return 0.0; }
size_t NDIVideoDevice::asyncMaxMappedBuffers() const { return m_ringSize; }

void NDIVideoDevice::audioFrameSizeSequence(std::vector<size_t>& sizes) const
{
    // Describes the format last opened, not one picked since. At 25 Hz the result is five times
    // 1920.
    std::vector<size_t> cadence = m_cadence;
    cadence.resize(cadenceLength, 0); // zeros before the first open
    m_audioFrameSizes = cadence;
    sizes = cadence;
}

bool NDIVideoDevice::isOpen() const { return m_open; }
void NDIVideoDevice::clearCaches() const {}

void NDIVideoDevice::open(const std::vector<std::string>& args)
{
    // Closing first empties the send buffers, to which the loop below only appends, and releases
    // the old sender.
    if (m_open) close();
    const NDIOptions options = readOptions(args);
    m_isInfoFeedback = options.verbose;
    // If parsing stored nothing, the earlier ring size stays, which is the default on a new
    // device.
    if (options.hasRingBufferSize)
    {
        // The ring needs a slot; a negative size would become a huge count.
        if (options.ringBufferSize < 1)
        {
            std::cout << "ERROR: ring-buffer-size must be at least 1, not " << options.ringBufferSize << "." << std::endl;
            throw std::out_of_range("deque");
        }
        // Sets both the number of send buffers made here and the number of pixel-buffer slots
        // bind() creates.
        m_ringSize = size_t(options.ringBufferSize);
    }
    m_usePBO = options.usePBO;

    // Filling starts at the first half, with both halves marked empty.
    m_audioHalf = 0;
    m_halfSamples[0] = m_halfSamples[1] = 0;
    resetClock();
    m_pending = nullptr;
    m_dataFormats = dataFormats();

    // These lookups throw on a bad index, before any buffer or sender exists.
    const NDIVideoFormat& video = m_videoFormats.at(m_videoFormat);
    const NDIDataFormat& data = m_dataFormats.at(m_dataFormat);
    const NDIAudioFormat& audio = audioFormats().at(m_audioFormat);
    // Copies of the chosen rows, so a setter called while the device runs cannot change sizes the
    // buffers were made for.
    m_width = size_t(video.width);
    m_height = size_t(video.height);
    m_channels = audio.channels;
    m_sampleFormat = audio.format;
    std::tie(m_glFormat, m_glType) = ZolGLF::textureFormatFromDataFormat(data.iformat);

    m_videoFrame.xres = video.width;
    m_videoFrame.yres = video.height;
    m_videoFrame.FourCC = NDIlib_FourCC_video_type_e(data.fourCC);
    m_videoFrame.frame_rate_N = int(video.rateNumerator);
    m_videoFrame.frame_rate_D = int(video.rateDenominator);

    m_cadence = audioCadence(audio.sampleRate, m_videoFrame.frame_rate_N, m_videoFrame.frame_rate_D, cadenceLength);
    m_audioFrameSizes.clear();
    // Both halves are sized for the longest frame, so the copy in transferAudio() always fits. At
    // 59.94 Hz the longest is 801 samples; with 8 float channels the buffer takes 4 * 801 * 8 * 2
    // = 51,264 bytes.
    const size_t largest = *std::max_element(m_cadence.begin(), m_cadence.end());
    m_bytesPerSample = ZolAudio::formatSizeInBytes(m_sampleFormat);
    m_audioBuffer.assign(m_bytesPerSample * largest * m_channels * 2, 0);
    // All three are filled in, since sendAudio() picks one by sample format.
    m_audio16.sample_rate = m_audio32.sample_rate = m_audio32f.sample_rate = audio.sampleRate;
    m_audio16.no_channels = m_audio32.no_channels = m_audio32f.no_channels = int(m_channels);

    const size_t bytes = sendBufferBytes(data.fourCC, m_width, m_height);
    // Zeroed and allocated up front, so no transfer has to allocate one. Five buffers at 1920x1080
    // take 41,472,000 bytes.
    for (size_t slot = 0; slot < m_ringSize; ++slot) m_sendBuffers.emplace_back(bytes, 0);
    m_currentSendBuffer = m_sendBuffers.front().data();

    // Null asks NDI for its default sender settings. Created after everything that can throw
    // above, so those failures leave no sender behind.
    m_sender = NDIlib_send_create(nullptr);
    if (!m_sender)
    {
        // Every transfer would hand the run-time a null sender: fail instead.
        freeBuffers();
        std::cout << "ERROR: Could not create NDI sender." << std::endl;
        throw ZolExc::Exception("Could not create NDI sender.");
    }
    // Set last, because it is the flag that lets transfers use the state built above.
    m_open = true;
}

void NDIVideoDevice::freeBuffers()
{
    m_audioPresent = false;
    // Assigning an empty vector gives the memory back, whereas clear() would keep its capacity.
    m_audioBuffer = std::vector<unsigned char>();
    m_sendBuffers.clear();
    m_currentSendBuffer = nullptr;
    m_readBack = std::vector<unsigned char>();
}

void NDIVideoDevice::close()
{
    if (m_open)
    {
        // Cleared first, so a transfer call from here on returns at once.
        m_open = false;
        unbind();
        // The buffers can go before the sender because no send is still reading them: each had
        // finished when its call returned.
        freeBuffers();
        if (m_sender) NDIlib_send_destroy(m_sender);
        m_sender = nullptr;
    }
    // Runs even if the device was not open, so the base class is closed on every call.
    GLBindableVideoDevice::close();
}

} // namespace NDI
