#ifndef AJAOUTPUT_KONAFORMATS_H
#define AJAOUTPUT_KONAFORMATS_H

#include <ZolApp/VideoDevice.h>
#include <ntv2/Enums.h>

#include <cstdint>
#include <string>
#include <vector>

namespace AjaOutput {

// A picture format the board can send.
struct KonaVideoFormat
{
    int width;
    int height;
    float pixelAspect;
    float hz;
    std::string description;
    NTV2VideoFormat format;
};

// Data-format flags.
enum KonaDataFlag : uint32_t
{
    RGBOnWire = 0x1,     // leaves the board as RGB; otherwise the converter makes YCbCr
    AlwaysSet = 0x2,
    DualLinkOut = 0x4,   // needs a dual-link board
    ThreeGOut = 0x8,     // 3 Gb/s SDI
    LegalSDIRange = 0x10,
    FullRange = 0x20
};

// A frame-store layout: what the host renders and what the board stores.
struct KonaDataFormat
{
    std::string description;
    NTV2FrameBufferFormat format;
    ZolApp::VideoDevice::InternalDataFormat iformat;
    uint32_t flags;
};

struct KonaChoice
{
    std::string description;
    uint64_t value;
};

const std::vector<KonaVideoFormat>& mainVideoFormats();
// Frame stores holding RGB (the converter makes YCbCr for the rows without RGBOnWire).
const std::vector<KonaDataFormat>& mainDataFormats();
// Frame stores already holding YCbCr.
const std::vector<KonaDataFormat>& yuvDataFormats();
const KonaVideoFormat& controlPanelVideoFormat();
const KonaDataFormat& controlPanelDataFormat();
const std::vector<ZolApp::VideoDevice::AudioFormat>& audioFormats();
const std::vector<KonaChoice>& syncModes();
const std::vector<KonaChoice>& syncSources();
const std::vector<KonaChoice>& video4KTransports();

} // namespace AjaOutput

#endif
