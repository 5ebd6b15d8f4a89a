// Control-panel mode: the device adopts what the board is doing now.
#include "KonaVideoDevice.h"

#include <ntv2/Formats.h>

namespace AjaOutput {

namespace {

// The frame-buffer format the device reads back for one the board may use.
std::pair<NTV2FrameBufferFormat, ZolApp::VideoDevice::InternalDataFormat>
readBackFormat(NTV2FrameBufferFormat format, ZolApp::VideoDevice::InternalDataFormat unchanged)
{
    using Device = ZolApp::VideoDevice;
    // Folds the board's many pixel formats into four read-back layouts, by family: 10-bit YCbCr,
    // 8-bit YCbCr, 8-bit RGB and 10-bit RGB. A format not listed keeps itself, together with the
    // internal format the caller passed in.
    switch (format)
    {
    case NTV2_FBF_10BIT_YCBCR:
    case NTV2_FBF_10BIT_YCBCR_DPX:
    case NTV2_FBF_10BIT_YCBCRA: return {NTV2_FBF_10BIT_YCBCR, Device::YCbCr10_422};
    case NTV2_FBF_8BIT_YCBCR:
    case NTV2_FBF_8BIT_YCBCR_YUY2:
    case NTV2_FBF_8BIT_DVCPRO:
    case NTV2_FBF_8BIT_YCBCR_420PL3:
    case NTV2_FBF_8BIT_HDV:
    case NTV2_FBF_PRORES_DVCPRO:
    case NTV2_FBF_PRORES_HDV: return {NTV2_FBF_8BIT_YCBCR, Device::YCbCr8_422};
    case NTV2_FBF_ARGB:
    case NTV2_FBF_RGBA: return {NTV2_FBF_ABGR, Device::RGBA8};
    case NTV2_FBF_10BIT_RGB:
    case NTV2_FBF_10BIT_DPX:
    case NTV2_FBF_10BIT_DPX_LE:
    case NTV2_FBF_10BIT_RGB_PACKED: return {NTV2_FBF_10BIT_RGB, Device::RGB10X2};
    default: return {format, unchanged};
    }
}

} // namespace

// Starts from the control panel's table rows, then overwrites them with what the enabled channels
// report. With several enabled channels the last one decides the formats; with none the table rows
// stand.
void KonaVideoDevice::queryCard() const
{
    const KonaVideoFormat& panelVideo = controlPanelVideoFormat();
    m_currentVideo = {panelVideo.width, panelVideo.height, panelVideo.pixelAspect, panelVideo.hz,
                      panelVideo.description, panelVideo.format};
    const KonaDataFormat& panelData = controlPanelDataFormat();
    m_currentData = {panelData.description, panelData.format, panelData.iformat, panelData.flags};

    // The format queries also call this while the device is closed. A card opened just for the
    // query is released at the end, so a closed device stays without one.
    const bool temporary = !m_deviceOpen;
    if (temporary) m_card = std::make_unique<CNTV2Card>(UWord(m_deviceIndex), std::string());

    m_channels.clear();
    m_channelVPIDs.clear();
    for (unsigned i = 0; i < m_numVideoChannels; ++i)
    {
        const NTV2Channel channel = NTV2Channel(i);
        bool enabled = false;
        // A channel that is disabled or cannot be asked is skipped in both lists, which keeps
        // m_channels and m_channelVPIDs matched entry for entry.
        if (!m_card->IsChannelEnabled(channel, enabled) || !enabled) continue;
        m_card->GetFrameBufferFormat(channel, m_currentData.format);
        m_card->GetVideoFormat(m_currentVideo.format, channel);
        ULWord a = 0;
        ULWord b = 0;
        m_card->GetSDIOutVPID(a, b, UWord(i));
        m_channels.push_back(channel);
        m_channelVPIDs.emplace_back(a, b);
    }

    const NTV2VideoFormat vf = m_currentVideo.format;
    m_currentVideo.width = int(GetDisplayWidth(vf));
    m_currentVideo.height = int(GetDisplayHeight(vf));
    m_currentVideo.hz = float(GetFramesPerSecond(GetNTV2FrameRateFromVideoFormat(vf)));
    m_width = m_currentVideo.width;
    m_height = m_currentVideo.height;
    // The conversion drops the fraction, so 23.98 becomes 23 here.
    m_frameRate = int(m_currentVideo.hz);
    m_currentVideo.description = NTV2VideoFormatToString(vf, false);
    if (!IsProgressivePicture(vf) && !IsPSF(vf)) m_currentVideo.hz /= 2.0f;

    // This has to follow the loop, which may have replaced the buffer format. The internal format
    // passed as the fallback is still the one from the table row.
    const auto readBack = readBackFormat(m_currentData.format, m_currentData.iformat);
    m_currentData.format = readBack.first;
    m_currentData.iformat = readBack.second;
    m_currentData.description = NTV2FrameBufferFormatToString(m_currentData.format, false);
    // Relies on the order of the enumeration: an internal format declared after RGBA32F counts as
    // YUV. Adding or moving a value there changes which read-back path is taken.
    m_yuvInternalFormat = m_currentData.iformat > RGBA32F;

    if (temporary) m_card.reset();
}

} // namespace AjaOutput
