// The host's questions about formats, answered from the device's lists, and
// its choices, kept for open.
#include "KonaVideoDevice.h"

#include <ntv2/DeviceFeatures.h>

namespace AjaOutput {

size_t KonaVideoDevice::numVideoFormats() const
{
    return m_videoFormats.size();
}

ZolApp::VideoDevice::VideoFormat KonaVideoDevice::videoFormatAtIndex(size_t index) const
{
    if (m_operationMode == ControlPanelMode && !m_videoFormats.empty())
    {
        if (!m_deviceOpen) queryCard();
        return format();
    }
    VideoFormat result;
    if (index >= m_videoFormats.size()) return result;
    const KonaVideoFormat& row = m_videoFormats[index];
    result.width = size_t(row.width);
    result.height = size_t(row.height);
    result.pixelAspect = row.pixelAspect;
    result.pixelScale = 1.0f;
    result.hz = row.hz;
    result.description = row.description;
    return result;
}

void KonaVideoDevice::setVideoFormat(size_t index)
{
    // An empty list keeps index 0; open refuses it.
    if (m_videoFormats.empty()) return;
    m_videoFormatIndex = std::min(index, m_videoFormats.size() - 1);
    m_requestedVideoFormat = m_videoFormats[m_videoFormatIndex].format;
    m_audioFrameSizes.clear();
}

size_t KonaVideoDevice::currentVideoFormat() const
{
    return m_videoFormatIndex;
}

size_t KonaVideoDevice::numDataFormats() const
{
    return m_dataFormats.size();
}

ZolApp::VideoDevice::DataFormat KonaVideoDevice::dataFormatAtIndex(size_t index) const
{
    DataFormat result;
    if (m_operationMode == ControlPanelMode && !m_dataFormats.empty())
    {
        if (!m_deviceOpen) queryCard();
        result.iformat = m_currentData.iformat;
        result.description = m_currentData.description;
        return result;
    }
    if (index >= m_dataFormats.size())
    {
        result.iformat = RGBA16F;
        return result;
    }
    result.iformat = m_dataFormats[index].iformat;
    result.description = m_dataFormats[index].description;
    return result;
}

void KonaVideoDevice::setDataFormat(size_t index)
{
    if (index >= m_dataFormats.size()) return;
    m_dataFormatIndex = index;
    m_requestedBufferFormat = m_dataFormats[index].format;
}

size_t KonaVideoDevice::currentDataFormat() const
{
    return m_dataFormatIndex;
}

size_t KonaVideoDevice::numAudioFormats() const
{
    if (m_maxAudioChannels < 7) return 2;
    if (m_maxAudioChannels < 9) return 4;
    return 5;
}

ZolApp::VideoDevice::AudioFormat KonaVideoDevice::audioFormatAtIndex(size_t index) const
{
    return index < numAudioFormats() ? audioFormats()[index] : AudioFormat();
}

void KonaVideoDevice::setAudioFormat(size_t index)
{
    m_audioFormatIndex = std::min(index, numAudioFormats() - 1);
    m_audioFrameSizes.clear();
}

size_t KonaVideoDevice::currentAudioFormat() const
{
    return m_audioFormatIndex;
}

size_t KonaVideoDevice::numSyncModes() const
{
    return syncModes().size();
}

ZolApp::VideoDevice::SyncMode KonaVideoDevice::syncModeAtIndex(size_t index) const
{
    SyncMode result;
    if (index < syncModes().size()) result.description = syncModes()[index].description;
    return result;
}

void KonaVideoDevice::setSyncMode(size_t index)
{
    if (index >= syncModes().size()) return;
    m_syncModeIndex = index;
    m_syncModeValue = uint32_t(syncModes()[index].value);
}

size_t KonaVideoDevice::currentSyncMode() const
{
    return m_syncModeIndex;
}

size_t KonaVideoDevice::numSyncSources() const
{
    return m_syncModeValue != 0 ? syncSources().size() : 0;
}

ZolApp::VideoDevice::SyncSource KonaVideoDevice::syncSourceAtIndex(size_t index) const
{
    SyncSource result;
    if (index < syncSources().size()) result.description = syncSources()[index].description;
    return result;
}

void KonaVideoDevice::setSyncSource(size_t index)
{
    if (index >= syncSources().size()) return;
    m_syncSourceIndex = index;
    m_syncSourceValue = uint32_t(syncSources()[index].value);
}

size_t KonaVideoDevice::currentSyncSource() const
{
    return m_syncSourceIndex;
}

size_t KonaVideoDevice::numVideo4KTransports() const
{
    return NTV2DeviceCanDo425Mux(m_deviceID) || NTV2DeviceCanDo8KVideo(m_deviceID) ? video4KTransports().size() : 0;
}

ZolApp::VideoDevice::Video4KTransport KonaVideoDevice::video4KTransportAtIndex(size_t index) const
{
    Video4KTransport result;
    if (index < video4KTransports().size()) result.description = video4KTransports()[index].description;
    return result;
}

void KonaVideoDevice::setVideo4KTransport(size_t index)
{
    if (index >= video4KTransports().size()) return;
    m_video4KTransportIndex = index;
    m_video4KTransportValue = uint32_t(video4KTransports()[index].value);
}

size_t KonaVideoDevice::currentVideo4KTransport() const
{
    return m_video4KTransportIndex;
}

} // namespace AjaOutput
