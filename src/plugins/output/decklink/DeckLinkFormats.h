#ifndef BMDOUTPUT_DECKLINKFORMATS_H
#define BMDOUTPUT_DECKLINKFORMATS_H

#include "FourCC.h"

#include <DeckLinkAPI.h>
#include <ZolApp/VideoDevice.h>

#include <cstddef>

namespace BmdOutput {

// The display modes a device may offer; the board decides which.
struct DeckLinkVideoFormat
{
    int32_t width;
    int32_t height;
    float pixelAspect;
    float hz;
    const char* description;
    BMDDisplayMode displayMode;
};

// A board pixel format with the layout read back from OpenGL to make it.
struct DeckLinkDataFormat
{
    const char* description;
    BMDPixelFormat pixelFormat;
    ZolApp::VideoDevice::InternalDataFormat internalFormat;
    bool rgb444;
};

constexpr size_t numVideoFormatRows = 70;
constexpr size_t numDataFormatRows = 10;
constexpr size_t numVideo4KTransportRows = 5;
constexpr size_t numSyncSourceRows = 2;

extern const DeckLinkVideoFormat videoFormats[numVideoFormatRows];
extern const DeckLinkDataFormat dataFormats[numDataFormatRows];
// Names by transport index ("Single Link" is 1).
extern const char* const video4KTransports[numVideo4KTransportRows];
extern const char* const syncSources[numSyncSourceRows];

// Stereo formats are those whose description says so.
bool isStereoFormat(const DeckLinkDataFormat& format);

// The SDI link flag DoesSupportVideoMode is asked with for a transport index; 0 for an unknown one.
BMDSupportedVideoModeFlags getBmdSupportedVideoModeFlag(size_t transport);
// The SDI link configuration for a transport index; squareDivision is 1 or 0
// for the quad-link transports (square division or not) and -1 otherwise.
uint32_t getBmdLinkConfiguration(size_t transport, int& squareDivision);

} // namespace BmdOutput

#endif
