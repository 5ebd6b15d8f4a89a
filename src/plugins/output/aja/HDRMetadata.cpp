// HDMI static HDR metadata: parsed from the user's text at open, sent to the
// board whenever the routing sets up an HDMI output.
#include "KonaVideoDevice.h"

#include <ntv2/DeviceFeatures.h>

#include <cstdlib>
#include <iostream>

namespace AjaOutput {

namespace {

const size_t hdrFieldCount = 14;

} // namespace

bool KonaVideoDevice::parseHDMIHDRMetadata(std::string text)
{
    if (m_infoFeedback) std::cout << "INFO: HDMI HDR Metadata = " << text << std::endl;
    // Fields end at a comma; text after the fourteenth field's comma is ignored.
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < hdrFieldCount)
    {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (fields.size() < hdrFieldCount)
    {
        std::cout << "ERROR: AJA HDMI HDR metadata needs " << hdrFieldCount << " comma-separated values, got "
                  << fields.size() << std::endl;
        return false;
    }
    const auto real = [&fields](size_t i) { return float(std::atof(fields[i].c_str())); };
    const auto whole = [&fields](size_t i) { return std::atoi(fields[i].c_str()); };
    HDRFloatValues& v = m_hdrValues;
    v.redPrimaryX = real(0);
    v.redPrimaryY = real(1);
    v.greenPrimaryX = real(2);
    v.greenPrimaryY = real(3);
    v.bluePrimaryX = real(4);
    v.bluePrimaryY = real(5);
    v.whitePointX = real(6);
    v.whitePointY = real(7);
    v.minMasteringLuminance = real(8);
    v.maxMasteringLuminance = UWord(whole(9));
    v.maxContentLightLevel = UWord(whole(10));
    v.maxFrameAverageLightLevel = UWord(whole(11));
    v.electroOpticalTransferFunction = UByte(whole(12));
    v.staticMetadataDescriptorID = UByte(whole(13));
    return true;
}

void KonaVideoDevice::setHDMIHDRMetadata()
{
    if (!NTV2DeviceCanDoHDMIHDROut(m_deviceID)) return;
    m_card->EnableHDMIHDR(false);
    if (!m_hdrMetadataGiven) return;
    const bool sent = m_card->SetHDRData(m_hdrValues);
    checkForFalse(sent, m_infoFeedback, 2369);
    // Signalling HDR with whatever the board held before would mislabel the picture.
    if (sent) m_card->EnableHDMIHDR(true);
}

} // namespace AjaOutput
