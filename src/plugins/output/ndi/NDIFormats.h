#ifndef NDI_NDIFORMATS_H
#define NDI_NDIFORMATS_H

// The formats the NDI device offers, in the order the host lists them.

#include <ZolApp/VideoDevice.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NDI {

struct NDIDataFormat
{
    ZolApp::VideoDevice::InternalDataFormat iformat;
    uint32_t fourCC;
    bool is444; // false: read back 4:4:4 and subsample to 4:2:2 on the CPU
    std::string description;
};

struct NDIVideoFormat
{
    int32_t width;
    int32_t height;
    float pixelAspect;
    double hz; // as written in the description (23.98, not 24000/1001)
    float rateNumerator;
    float rateDenominator;
    std::string description;
};

struct NDIAudioFormat
{
    int32_t sampleRate;
    ZolAudio::Format format;
    size_t channels;
    ZolAudio::Layout layout;
    std::string description;
};

struct NDISyncMode
{
    int32_t value;
    std::string description;
};

const std::vector<NDIDataFormat>& dataFormats();
const std::vector<NDIVideoFormat>& videoFormats();
const std::vector<NDIAudioFormat>& audioFormats();
const std::vector<NDISyncMode>& syncModes();

} // namespace NDI

#endif
