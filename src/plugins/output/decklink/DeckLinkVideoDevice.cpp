/*
 * Keeps the lists of what one board output can play, together with the host's choices from them.
 * The constructor tests the format tables against the board, and setVideoFormat tests the data
 * formats again for the mode it selects. The setters only record a choice; open is what applies
 * the video choices to the board. Audio and video indices are clamped to the last entry, while the
 * other setters store what they are given, so their readers have to cope with an index past the
 * end.
 */
#include "DeckLinkVideoDevice.h"

#include "BlackMagicModule.h"
#include "DeckLinkAudio.h"

#include <ZolExc/Throw.h>

namespace BmdOutput {

namespace {

// What the host may ask of this device (audio output and 2D texture targets among them).
constexpr unsigned deviceCapabilities = 4717;

} // namespace

DeckLinkVideoDevice::DeckLinkVideoDevice(BlackMagicModule* module, const std::string& name, IDeckLink* device,
                                         IDeckLinkOutput* output)
    : GLBindableVideoDevice(module, name, deviceCapabilities), m_outputDevice(output), m_device(device)
{
    m_audioFrameSizes.resize(5);
    for (const DeckLinkVideoFormat& video : videoFormats)
    {
        bool anySupported = false;
        for (const DeckLinkDataFormat& data : dataFormats)
        {
            // No transport flag is used for mono formats here, whereas setVideoFormat and
            // dataFormatsFor add the one of the chosen 4K transport.
            const BMDSupportedVideoModeFlags flags = isStereoFormat(data) ? bmdSupportedVideoModeDualStream3D : 0u;
            if (!supports(video.displayMode, data.pixelFormat, flags)) continue;
            anySupported = true;
            // Only the first row of the table fills this list, so it describes a single mode
            // instead of a mixture of all.
            if (&video == &videoFormats[0]) m_dataFormats.push_back(data);
        }
        // One playable pixel format is enough to keep the mode. Indices count the kept modes, not
        // the table rows: if rows 0 and 2 are refused, row 3 has index 1.
        if (anySupported) m_videoFormats.push_back(video);
    }
    void* configuration = nullptr;
    const HRESULT result = m_device->QueryInterface(IID_IDeckLinkConfiguration, &configuration);
    // The destructor does not run when a constructor throws, so this path has to clean up by
    // itself.
    if (result != S_OK || !configuration)
    {
        // Both references were handed over: nobody else will release them.
        m_outputDevice->Release();
        m_device->Release();
        ZolExc::throwWith("Could not get the IDeckLinkConfiguration interface (error 0x", std::hex,
                          static_cast<uint32_t>(result), ")\n");
    }
    m_configuration = static_cast<IDeckLinkConfiguration*>(configuration);
}

DeckLinkVideoDevice::~DeckLinkVideoDevice()
{
    close();
    // close returns early on a device that is not open, so frames left by an open that failed
    // half-way are released here. This must come before the board's interfaces are let go.
    releaseFrameRing();
    m_outputDevice->Release();
    m_configuration->Release();
    m_device->Release();
}

bool DeckLinkVideoDevice::supports(BMDDisplayMode mode, BMDPixelFormat pixelFormat,
                                   BMDSupportedVideoModeFlags flags) const
{
    BMDDisplayMode actual = 0;
    bool supported = false;
    // The call can succeed and still answer no, so both the result and the answer count.
    // Conversion is ruled out, so a mode the board could reach only by converting is not listed.
    return m_outputDevice->DoesSupportVideoMode(0, mode, pixelFormat, bmdNoVideoOutputConversion, flags, &actual,
                                                &supported) == S_OK &&
           supported;
}

size_t DeckLinkVideoDevice::numAudioFormats() const
{
    return numAudioFormatRows;
}

ZolApp::VideoDevice::AudioFormat DeckLinkVideoDevice::audioFormatAtIndex(size_t index) const
{
    // An index past the end reads the last row: with 6 rows, index 9 gives row 5.
    const DeckLinkAudioFormat& entry = audioFormats[index < numAudioFormatRows ? index : numAudioFormatRows - 1];
    AudioFormat format;
    format.hz = entry.hz;
    format.prec = entry.format;
    format.numChannels = entry.channels;
    format.layout = entry.layout;
    format.description = entry.description;
    return format;
}

void DeckLinkVideoDevice::setAudioFormat(size_t index)
{
    m_audioFormat = index < numAudioFormatRows ? index : numAudioFormatRows - 1;
    // The stored sizes belong to the former choice; audioFrameSizeSequence fills them again.
    m_audioFrameSizes.clear();
}

size_t DeckLinkVideoDevice::currentAudioFormat() const
{
    return m_audioFormat;
}

// A video frame need not last a whole number of samples, so a sequence is given instead of one
// count. At 48000 Hz and 1001/30000 s per frame, a frame lasts 1601.6 samples, and only five
// frames together make a whole number, 8008. The frame duration and time scale come from open and
// are 0 before the first one.
void DeckLinkVideoDevice::audioFrameSizeSequence(std::vector<size_t>& sizes) const
{
    std::vector<size_t> cadence(audioCadenceLength);
    for (size_t k = 0; k < audioCadenceLength; ++k)
        cadence[k] = audioSamplesForFrame(static_cast<int64_t>(k), m_frameDuration, m_timeScale);
    m_audioFrameSizes = cadence;
    sizes = cadence;
}

size_t DeckLinkVideoDevice::numVideoFormats() const
{
    return m_videoFormats.size();
}

ZolApp::VideoDevice::VideoFormat DeckLinkVideoDevice::videoFormatAtIndex(size_t index) const
{
    // Unlike the audio formats, an index past the end throws here.
    const DeckLinkVideoFormat& entry = m_videoFormats.at(index);
    VideoFormat format;
    format.width = static_cast<size_t>(entry.width);
    format.height = static_cast<size_t>(entry.height);
    format.pixelAspect = entry.pixelAspect;
    format.pixelScale = 1.0f;
    format.hz = entry.hz;
    format.description = entry.description;
    return format;
}

void DeckLinkVideoDevice::setVideoFormat(size_t index)
{
    // With an empty list, size() - 1 below would wrap round to the largest size_t.
    if (m_videoFormats.empty()) return;
    m_videoFormat = index < m_videoFormats.size() ? index : m_videoFormats.size() - 1;
    const BMDDisplayMode mode = m_videoFormats[m_videoFormat].displayMode;
    // The data format index is left alone although the list under it changes, so it may now name
    // another format or none; open checks it against its own list.
    m_dataFormats.clear();
    // Unlike open, stereo formats are asked with the dual-stream flag here.
    for (const DeckLinkDataFormat& data : dataFormats)
        if (supports(mode, data.pixelFormat,
                     isStereoFormat(data) ? BMDSupportedVideoModeFlags(bmdSupportedVideoModeDualStream3D)
                                          : getBmdSupportedVideoModeFlag(m_video4KTransport)))
            m_dataFormats.push_back(data);
    m_audioFrameSizes.clear();
}

size_t DeckLinkVideoDevice::currentVideoFormat() const
{
    return m_videoFormat;
}

size_t DeckLinkVideoDevice::numDataFormats() const
{
    return m_dataFormats.size();
}

ZolApp::VideoDevice::DataFormat DeckLinkVideoDevice::dataFormatAtIndex(size_t index) const
{
    const DeckLinkDataFormat& entry = m_dataFormats.at(index);
    DataFormat format;
    format.iformat = entry.internalFormat;
    format.description = entry.description;
    return format;
}

// Stored unchecked. An index past the list is refused by open, before the board is configured.
void DeckLinkVideoDevice::setDataFormat(size_t index)
{
    m_dataFormat = index;
}

size_t DeckLinkVideoDevice::currentDataFormat() const
{
    return m_dataFormat;
}

size_t DeckLinkVideoDevice::numSyncModes() const
{
    return 1;
}

ZolApp::VideoDevice::SyncMode DeckLinkVideoDevice::syncModeAtIndex(size_t) const
{
    SyncMode mode;
    mode.description = "Free Running";
    return mode;
}

void DeckLinkVideoDevice::setSyncMode(size_t index)
{
    m_syncMode = index;
}

size_t DeckLinkVideoDevice::currentSyncMode() const
{
    return m_syncMode;
}

// No sync source is offered, though the rows can be named.
size_t DeckLinkVideoDevice::numSyncSources() const
{
    return 0;
}

ZolApp::VideoDevice::SyncSource DeckLinkVideoDevice::syncSourceAtIndex(size_t index) const
{
    SyncSource source;
    source.description = index < numSyncSourceRows ? syncSources[index] : "";
    return source;
}

void DeckLinkVideoDevice::setSyncSource(size_t index)
{
    m_syncSource = index;
}

size_t DeckLinkVideoDevice::currentSyncSource() const
{
    return m_syncSource;
}

size_t DeckLinkVideoDevice::numVideo4KTransports() const
{
    return numVideo4KTransportRows;
}

ZolApp::VideoDevice::Video4KTransport DeckLinkVideoDevice::video4KTransportAtIndex(size_t index) const
{
    Video4KTransport transport;
    transport.description = index < numVideo4KTransportRows ? video4KTransports[index] : "";
    return transport;
}

// Does not ask the board again: the data formats follow the new transport only at the next
// setVideoFormat or open.
void DeckLinkVideoDevice::setVideo4KTransport(size_t index)
{
    m_video4KTransport = index;
}

size_t DeckLinkVideoDevice::currentVideo4KTransport() const
{
    return m_video4KTransport;
}

double DeckLinkVideoDevice::deviceLatency() const
{
    return 0.0;
}

ZolApp::VideoDevice::Timing DeckLinkVideoDevice::timing() const
{
    Timing timing;
    // The index needs no check: it starts at 0, setVideoFormat clamps it, and the list does not
    // change after construction.
    timing.hz = m_videoFormats.empty() ? 0.0f : m_videoFormats[m_videoFormat].hz;
    return timing;
}

ZolApp::VideoDevice::VideoFormat DeckLinkVideoDevice::format() const
{
    return m_videoFormats.empty() ? VideoFormat() : videoFormatAtIndex(m_videoFormat);
}

// The size the board reported at the last open, 0 before that. After setVideoFormat it can differ
// from format() until the device is opened again.
size_t DeckLinkVideoDevice::width() const
{
    return m_width;
}

size_t DeckLinkVideoDevice::height() const
{
    return m_height;
}

bool DeckLinkVideoDevice::willBlockOnTransfer() const
{
    return false;
}

size_t DeckLinkVideoDevice::asyncMaxMappedBuffers() const
{
    // Counted in pictures per eye; in stereo the device holds twice as many pixel buffers and
    // board frames.
    return m_ringBufferSize;
}

bool DeckLinkVideoDevice::isStereo() const
{
    return m_stereo;
}

bool DeckLinkVideoDevice::isDualStereo() const
{
    // The two eyes arrive as separate framebuffers through transfer2, so every stereo format here
    // is a dual one.
    return isStereo();
}

bool DeckLinkVideoDevice::isOpen() const
{
    return m_isOpen;
}

void DeckLinkVideoDevice::clearCaches() const {}

void DeckLinkVideoDevice::syncBuffers() const {}

} // namespace BmdOutput
