// Construction: the board is asked once for its model and features, and the
// rows of the format tables it supports become the device's lists.
#include "KonaVideoDevice.h"

#include <ntv2/DeviceFeatures.h>

#include <cstdlib>

namespace AjaOutput {

std::atomic<bool> KonaVideoDevice::m_infoFeedback{false};

// Written by hand because a mutex cannot be copied. The pointers are copied as they are, so both
// slots refer to the same buffers, and just one may end up in a channel that frees hostData.
KonaVideoDevice::FrameData::FrameData(const FrameData& other)
    : fbo(other.fbo), pbo(other.pbo), mappedData(other.mappedData), hostData(other.hostData),
      audioData(other.audioData), slotState(other.slotState)
{
}

// Takes neither slot's locks, so no other thread may be using either one during the assignment.
KonaVideoDevice::FrameData& KonaVideoDevice::FrameData::operator=(const FrameData& other)
{
    fbo = other.fbo;
    pbo = other.pbo;
    mappedData = other.mappedData;
    hostData = other.hostData;
    audioData = other.audioData;
    slotState = other.slotState;
    // The target may have been in use before, so its old hold is cleared as well.
    readerHoldsImage = false;
    return *this;
}

KonaVideoDevice::VideoChannel::VideoChannel(NTV2Channel outputChannel, size_t bytes, size_t ringSize)
    : frameBytes(bytes), channel(outputChannel), frames(ringSize)
{
}

KonaVideoDevice::VideoChannel::~VideoChannel()
{
    // Slots that never got host memory hold null, which free accepts.
    for (FrameData& frame : frames) std::free(frame.hostData);
}

// Opens the board just long enough to learn what it can do. If it does not open, the format lists
// stay empty and no error is raised here.
KonaVideoDevice::KonaVideoDevice(AJAModule* module, const std::string& name, unsigned deviceIndex,
                                 unsigned applicationCode, OperationMode mode)
    : GLBindableVideoDevice(module, name, 0x1E6D), m_applicationCode(applicationCode), m_deviceIndex(deviceIndex),
      m_operationMode(mode)
{
    m_card = std::make_unique<CNTV2Card>(UWord(m_deviceIndex), std::string());
    if (m_card->IsOpen())
    {
        // The ID must come first, since the capability queries and format tests below are all
        // keyed by it.
        m_deviceID = m_card->GetDeviceID();
        readCapabilities();
        // Only the variable's presence counts; setting it to 0 also turns it on.
        const bool allFormats = std::getenv("ZOL_AJA_ALL_FORMATS") != nullptr;
        if (m_operationMode == ControlPanelMode)
        {
            m_videoFormats = {controlPanelVideoFormat()};
            m_dataFormats = {controlPanelDataFormat()};
        }
        else
        {
            buildFormatLists(allFormats);
        }
    }
    // Gives the handle back, so m_card is null until the board is opened again.
    m_card.reset();
}

KonaVideoDevice::~KonaVideoDevice()
{
    // In a destructor the call reaches this class's own close, not an override in a derived class.
    if (m_deviceOpen) close();
}

void KonaVideoDevice::readCapabilities()
{
    m_bidirectionalSDI = NTV2DeviceHasBiDirectionalSDI(m_deviceID);
    m_numVideoOutputs = NTV2DeviceGetNumVideoOutputs(m_deviceID);
    m_numVideoChannels = NTV2DeviceGetNumVideoChannels(m_deviceID);
    m_canDoDualLink = NTV2DeviceCanDoDualLink(m_deviceID);
    m_canDo3GOut = NTV2DeviceCanDo3GOut(m_deviceID, 0);
    m_hdmiVersion = NTV2DeviceGetHDMIVersion(m_deviceID);
    m_canDoHDMIOutStereo = NTV2DeviceCanDoHDMIOutStereo(m_deviceID);
    m_hasCSC = NTV2DeviceCanDoWidget(m_deviceID, NTV2_WgtCSC1);
    m_numHDMIOutputs = NTV2DeviceGetNumHDMIVideoOutputs(m_deviceID);
    m_maxAudioChannels = NTV2DeviceGetMaxAudioChannels(m_deviceID);
    m_canDoAudio96K = NTV2DeviceCanDoAudio96K(m_deviceID);
}

void KonaVideoDevice::buildFormatLists(bool allFormats)
{
    for (const KonaVideoFormat& row : mainVideoFormats())
        if (NTV2DeviceCanDoVideoFormat(m_deviceID, row.format)) m_videoFormats.push_back(row);

    // Two eyes need two channels and two outputs: a board with two channels but one output gets no
    // stereo rows.
    const bool stereoPossible = m_numVideoChannels >= 2 && m_numVideoOutputs > 1;
    const auto boardCanStore = [&](const KonaDataFormat& row) {
        return NTV2DeviceCanDoFrameBufferFormat(m_deviceID, row.format) &&
               (stereoPossible || row.description.find("Stereo") == std::string::npos) &&
               (m_canDoDualLink || !(row.flags & DualLinkOut));
    };
    // Without a converter just the RGBOnWire rows pass: 0x0b is kept and 0x02 is dropped.
    for (const KonaDataFormat& row : mainDataFormats())
        if (boardCanStore(row) && (m_hasCSC || (row.flags & RGBOnWire))) m_dataFormats.push_back(row);
    // The empty test must follow the loop above, as it asks whether any RGB row passed.
    if (allFormats || m_dataFormats.empty() || !m_hasCSC)
        for (const KonaDataFormat& row : yuvDataFormats())
            if (boardCanStore(row)) m_dataFormats.push_back(row);
}

// An open device reports the size in use with square pixels, a closed one the selected format's.
ZolApp::VideoDevice::Resolution KonaVideoDevice::resolution() const
{
    Resolution result;
    if (m_deviceOpen)
    {
        result.width = size_t(m_width);
        result.height = size_t(m_height);
        result.pixelAspect = 1.0f;
    }
    else
    {
        result.width = size_t(m_currentVideo.width);
        result.height = size_t(m_currentVideo.height);
        result.pixelAspect = m_currentVideo.pixelAspect;
    }
    result.pixelScale = 1.0f;
    return result;
}

ZolApp::VideoDevice::Offset KonaVideoDevice::offset() const
{
    return Offset();
}

ZolApp::VideoDevice::Timing KonaVideoDevice::timing() const
{
    Timing result;
    result.hz = m_currentVideo.hz;
    return result;
}

ZolApp::VideoDevice::VideoFormat KonaVideoDevice::format() const
{
    // Reports the current format record whether or not the device is open, unlike width and
    // height.
    return hostVideoFormat(m_currentVideo.width, m_currentVideo.height, m_currentVideo.pixelAspect, m_currentVideo.hz,
                           m_currentVideo.description);
}

ZolApp::VideoDevice::VideoFormat KonaVideoDevice::hostVideoFormat(int width, int height, float pixelAspect, float hz,
                                                                  const std::string& description)
{
    VideoFormat result;
    result.width = size_t(width);
    result.height = size_t(height);
    result.pixelAspect = pixelAspect;
    result.pixelScale = 1.0f;
    result.hz = hz;
    result.description = description;
    return result;
}

size_t KonaVideoDevice::width() const
{
    return size_t(m_deviceOpen ? m_width : m_currentVideo.width);
}

size_t KonaVideoDevice::height() const
{
    return size_t(m_deviceOpen ? m_height : m_currentVideo.height);
}

bool KonaVideoDevice::isOpen() const
{
    return m_deviceOpen;
}

} // namespace AjaOutput
