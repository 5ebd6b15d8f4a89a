// HDMI HDR metadata: parsed once at open, written into every frame scheduled.
#include "DeckLinkVideoDevice.h"

#include <iostream>

namespace BmdOutput {

void DeckLinkVideoDevice::readHDRMetadata(const std::optional<std::string>& text)
{
    m_useHDRMetadata = false;
    if (!text) return;
    if (m_infoFeedback) std::cout << "INFO: BMD HDR Metadata input = " << *text << std::endl;
    m_useHDRMetadata = parseHDRMetadata(*text, m_hdrMetadata);
    if (m_useHDRMetadata)
    {
        if (m_infoFeedback)
            std::cout << "INFO: BMD HDR Metadata parsing successful =\n" << dumpHDRMetadata(m_hdrMetadata) << std::endl;
        return;
    }
    // A refused option is reported even when quiet: the picture goes out without HDR signalling.
    std::cout << (m_infoFeedback ? "INFO: " : "WARNING: ")
              << "BMD HDR Metadata parsing error. HDR metadata will not be used" << std::endl;
}

void DeckLinkVideoDevice::setHDRMetadataOnFrame(IDeckLinkVideoFrame* frame) const
{
    if (m_useHDRMetadata) BmdOutput::setHDRMetadataOnFrame(m_hdrMetadata, frame, m_infoFeedback);
}

} // namespace BmdOutput
