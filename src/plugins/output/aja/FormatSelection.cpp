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
    // In control-panel mode the index is ignored and the answer is the board's present format. A
    // closed device asks the board afresh on each call; an open one answers from what it already
    // holds.
    if (m_operationMode == ControlPanelMode && !m_videoFormats.empty())
    {
        if (!m_deviceOpen) queryCard();
        return format();
    }
    if (index >= m_videoFormats.size()) return VideoFormat();
    const KonaVideoFormat& row = m_videoFormats[index];
    return hostVideoFormat(row.width, row.height, row.pixelAspect, row.hz, row.description);
}

void KonaVideoDevice::setVideoFormat(size_t index)
{
    // An empty list keeps index 0; open refuses it.
    if (m_videoFormats.empty()) return;
    // An index past the end selects the last format: with 10 formats, 25 becomes 9. The test above
    // keeps the subtraction from wrapping on an empty list.
    m_videoFormatIndex = std::min(index, m_videoFormats.size() - 1);
    m_requestedVideoFormat = m_videoFormats[m_videoFormatIndex].format;
    // The cached sample counts depend on the frame rate, so they are dropped with the old format.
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
    // As with video formats, control-panel mode gives the board's current layout for any index,
    // provided the list is not empty.
    if (m_operationMode == ControlPanelMode && !m_dataFormats.empty())
    {
        if (!m_deviceOpen) queryCard();
        result.iformat = m_currentData.iformat;
        result.description = m_currentData.description;
        return result;
    }
    if (index >= m_dataFormats.size())
    {
        // An index past the end still yields a usable internal format, with the description left
        // as default.
        result.iformat = RGBA16F;
        return result;
    }
    result.iformat = m_dataFormats[index].iformat;
    result.description = m_dataFormats[index].description;
    return result;
}

void KonaVideoDevice::setDataFormat(size_t index)
{
    // Unlike setVideoFormat, an index past the end is ignored and the earlier choice stays.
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
    // The count exposes only the leading part of the audioFormats table, so the order of that
    // table matters. A board with 6 channels offers the first 2 entries, one with 8 the first 4
    // and one with 16 the first 5.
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
    // The count is at least 2, so subtracting one cannot wrap. An index past the end takes the
    // last format this board offers, not the last in the table.
    m_audioFormatIndex = std::min(index, numAudioFormats() - 1);
    m_audioFrameSizes.clear();
}

size_t KonaVideoDevice::currentAudioFormat() const
{
    return m_audioFormatIndex;
}

namespace {

// Builds the host's record for a table row. It works for any record type with a description
// member, and an index past the table gives a default record.
template <typename Record> Record describe(const std::vector<KonaChoice>& table, size_t index)
{
    Record result;
    if (index < table.size()) result.description = table[index].description;
    return result;
}

// Keeps a choice's index and value; an index past the table changes nothing.
void choose(const std::vector<KonaChoice>& table, size_t index, size_t& keptIndex, uint32_t& keptValue)
{
    // Index and value change together or not at all, so the value the device uses always belongs
    // to the index reported to the host.
    if (index >= table.size()) return;
    keptIndex = index;
    keptValue = uint32_t(table[index].value);
}

} // namespace

size_t KonaVideoDevice::numSyncModes() const
{
    return syncModes().size();
}

ZolApp::VideoDevice::SyncMode KonaVideoDevice::syncModeAtIndex(size_t index) const
{
    return describe<SyncMode>(syncModes(), index);
}

void KonaVideoDevice::setSyncMode(size_t index)
{
    choose(syncModes(), index, m_syncModeIndex, m_syncModeValue);
}

size_t KonaVideoDevice::currentSyncMode() const
{
    return m_syncModeIndex;
}

size_t KonaVideoDevice::numSyncSources() const
{
    // Sources are offered only while the chosen sync mode has a value other than 0, so the host
    // should set the mode before it asks for this count. Looking up or setting a source does not
    // check the mode.
    return m_syncModeValue != 0 ? syncSources().size() : 0;
}

ZolApp::VideoDevice::SyncSource KonaVideoDevice::syncSourceAtIndex(size_t index) const
{
    return describe<SyncSource>(syncSources(), index);
}

void KonaVideoDevice::setSyncSource(size_t index)
{
    choose(syncSources(), index, m_syncSourceIndex, m_syncSourceValue);
}

size_t KonaVideoDevice::currentSyncSource() const
{
    return m_syncSourceIndex;
}

size_t KonaVideoDevice::numVideo4KTransports() const
{
    // Either capability is enough to offer the whole transport table; a board with neither reports
    // 0 entries.
    return NTV2DeviceCanDo425Mux(m_deviceID) || NTV2DeviceCanDo8KVideo(m_deviceID) ? video4KTransports().size() : 0;
}

ZolApp::VideoDevice::Video4KTransport KonaVideoDevice::video4KTransportAtIndex(size_t index) const
{
    return describe<Video4KTransport>(video4KTransports(), index);
}

void KonaVideoDevice::setVideo4KTransport(size_t index)
{
    choose(video4KTransports(), index, m_video4KTransportIndex, m_video4KTransportValue);
}

size_t KonaVideoDevice::currentVideo4KTransport() const
{
    return m_video4KTransportIndex;
}

} // namespace AjaOutput
