/*
 * Tables of the video modes, pixel formats, 4K transports and sync sources on offer, with the
 * helpers that turn a transport index into driver values. Entries are plain constants, and a
 * transport is known by its position alone, so the name list and both transport helpers have to
 * change together. The video table is not sorted: the 47.95, 48 and 120 Hz rows follow the 8K
 * ones. Size and rate do not identify a row either, as 1080i 50Hz and 1080p 25Hz are both
 * 1920x1080 at 25.0; the display mode code tells them apart.
 */
#include "DeckLinkFormats.h"

#include <cstring>

namespace BmdOutput {

// Interlaced rows carry the frame rate, half the field rate they are named by.
const DeckLinkVideoFormat videoFormats[numVideoFormatRows] = {
    {1280, 720, 1.0f, 50.0f, "720p 50Hz", fourCC("hp50")},
    {1280, 720, 1.0f, 59.94f, "720p 59.94Hz", fourCC("hp59")},
    {1280, 720, 1.0f, 60.0f, "720p 60Hz", fourCC("hp60")},
    {1920, 1080, 1.0f, 25.0f, "1080i 50Hz", fourCC("Hi50")},
    {1920, 1080, 1.0f, 29.97f, "1080i 59.94Hz", fourCC("Hi59")},
    {1920, 1080, 1.0f, 30.0f, "1080i 60Hz", fourCC("Hi60")},
    {1920, 1080, 1.0f, 23.98f, "1080p 23.98Hz", fourCC("23ps")},
    {1920, 1080, 1.0f, 24.0f, "1080p 24Hz", fourCC("24ps")},
    {1920, 1080, 1.0f, 25.0f, "1080p 25Hz", fourCC("Hp25")},
    {1920, 1080, 1.0f, 29.97f, "1080p 29.97Hz", fourCC("Hp29")},
    {1920, 1080, 1.0f, 30.0f, "1080p 30Hz", fourCC("Hp30")},
    {1920, 1080, 1.0f, 50.0f, "1080p 50Hz", fourCC("Hp50")},
    {1920, 1080, 1.0f, 59.94f, "1080p 59.94Hz", fourCC("Hp59")},
    {1920, 1080, 1.0f, 60.0f, "1080p 60Hz", fourCC("Hp60")},
    {2048, 1080, 1.0f, 23.98f, "1080p (2048x1080) DCI 2K 23.98Hz", fourCC("2d23")},
    {2048, 1080, 1.0f, 24.0f, "1080p (2048x1080) DCI 2K 24Hz", fourCC("2d24")},
    {2048, 1080, 1.0f, 25.0f, "1080p (2048x1080) DCI 2K 25Hz", fourCC("2d25")},
    {2048, 1080, 1.0f, 29.97f, "1080p (2048x1080) DCI 2K 29.97Hz", fourCC("2d29")},
    {2048, 1080, 1.0f, 30.0f, "1080p (2048x1080) DCI 2K 30Hz", fourCC("2d30")},
    {2048, 1080, 1.0f, 50.0f, "1080p (2048x1080) DCI 2K 50Hz", fourCC("2d50")},
    {2048, 1080, 1.0f, 59.94f, "1080p (2048x1080) DCI 2K 59.94Hz", fourCC("2d59")},
    {2048, 1080, 1.0f, 60.0f, "1080p (2048x1080) DCI 2K 60Hz", fourCC("2d60")},
    {3840, 2160, 1.0f, 23.98f, "2160p (3840x2160) UHD 4K 23.98Hz", fourCC("4k23")},
    {3840, 2160, 1.0f, 24.0f, "2160p (3840x2160) UHD 4K 24Hz", fourCC("4k24")},
    {3840, 2160, 1.0f, 25.0f, "2160p (3840x2160) UHD 4K 25Hz", fourCC("4k25")},
    {3840, 2160, 1.0f, 29.97f, "2160p (3840x2160) UHD 4K 29.97Hz", fourCC("4k29")},
    {3840, 2160, 1.0f, 30.0f, "2160p (3840x2160) UHD 4K 30Hz", fourCC("4k30")},
    {3840, 2160, 1.0f, 50.0f, "2160p (3840x2160) UHD 4K 50Hz", fourCC("4k50")},
    {3840, 2160, 1.0f, 59.94f, "2160p (3840x2160) UHD 4K 59.94Hz", fourCC("4k59")},
    {3840, 2160, 1.0f, 60.0f, "2160p (3840x2160) UHD 4K 60Hz", fourCC("4k60")},
    {4096, 2160, 1.0f, 23.98f, "2160p (4096x2160) DCI 4K 23.98Hz", fourCC("4d23")},
    {4096, 2160, 1.0f, 24.0f, "2160p (4096x2160) DCI 4K 24Hz", fourCC("4d24")},
    {4096, 2160, 1.0f, 25.0f, "2160p (4096x2160) DCI 4K 25Hz", fourCC("4d25")},
    {4096, 2160, 1.0f, 29.97f, "2160p (4096x2160) DCI 4K 29.97Hz", fourCC("4d29")},
    {4096, 2160, 1.0f, 30.0f, "2160p (4096x2160) DCI 4K 30Hz", fourCC("4d30")},
    {4096, 2160, 1.0f, 50.0f, "2160p (4096x2160) DCI 4K 50Hz", fourCC("4d50")},
    {4096, 2160, 1.0f, 59.94f, "2160p (4096x2160) DCI 4K 59.94Hz", fourCC("4d59")},
    {4096, 2160, 1.0f, 60.0f, "2160p (4096x2160) DCI 4K 60Hz", fourCC("4d60")},
    {7680, 4320, 1.0f, 23.98f, "4320p (7680x4320) UHD 8K 23.98Hz", fourCC("8k23")},
    {7680, 4320, 1.0f, 24.0f, "4320p (7680x4320) UHD 8K 24Hz", fourCC("8k24")},
    {7680, 4320, 1.0f, 25.0f, "4320p (7680x4320) UHD 8K 25Hz", fourCC("8k25")},
    {7680, 4320, 1.0f, 29.97f, "4320p (7680x4320) UHD 8K 29.97Hz", fourCC("8k29")},
    {7680, 4320, 1.0f, 30.0f, "4320p (7680x4320) UHD 8K 30Hz", fourCC("8k30")},
    {7680, 4320, 1.0f, 50.0f, "4320p (7680x4320) UHD 8K 50Hz", fourCC("8k50")},
    {7680, 4320, 1.0f, 59.94f, "4320p (7680x4320) UHD 8K 59.94Hz", fourCC("8k59")},
    {7680, 4320, 1.0f, 60.0f, "4320p (7680x4320) UHD 8K 60Hz", fourCC("8k60")},
    {8192, 4320, 1.0f, 23.98f, "4320p (8192x4320) DCI 8K 23.98Hz", fourCC("8d23")},
    {8192, 4320, 1.0f, 24.0f, "4320p (8192x4320) DCI 8K 24Hz", fourCC("8d24")},
    {8192, 4320, 1.0f, 25.0f, "4320p (8192x4320) DCI 8K 25Hz", fourCC("8d25")},
    {8192, 4320, 1.0f, 29.97f, "4320p (8192x4320) DCI 8K 29.97Hz", fourCC("8d29")},
    {8192, 4320, 1.0f, 30.0f, "4320p (8192x4320) DCI 8K 30Hz", fourCC("8d30")},
    {8192, 4320, 1.0f, 50.0f, "4320p (8192x4320) DCI 8K 50Hz", fourCC("8d50")},
    {8192, 4320, 1.0f, 59.94f, "4320p (8192x4320) DCI 8K 59.94Hz", fourCC("8d59")},
    {8192, 4320, 1.0f, 60.0f, "4320p (8192x4320) DCI 8K 60Hz", fourCC("8d60")},
    {1920, 1080, 1.0f, 47.95f, "1080p 47.95Hz", fourCC("Hp47")},
    {2048, 1080, 1.0f, 47.95f, "1080p (2048x1080) DCI 2K 47.95Hz", fourCC("2d47")},
    {3840, 2160, 1.0f, 47.95f, "2160p (3840x2160) UHD 4K 47.95Hz", fourCC("4k47")},
    {4096, 2160, 1.0f, 47.95f, "2160p (4096x2160) DCI 4K 47.95Hz", fourCC("4d47")},
    {7680, 4320, 1.0f, 47.95f, "4320p (7680x4320) UHD 8K 47.95Hz", fourCC("8k47")},
    {8192, 4320, 1.0f, 47.95f, "4320p (8192x4320) DCI 8K 47.95Hz", fourCC("8d47")},
    {1920, 1080, 1.0f, 48.0f, "1080p 48Hz", fourCC("Hp48")},
    {2048, 1080, 1.0f, 48.0f, "1080p (2048x1080) DCI 2K 48Hz", fourCC("2d48")},
    {3840, 2160, 1.0f, 48.0f, "2160p (3840x2160) UHD 4K 48Hz", fourCC("4k48")},
    {4096, 2160, 1.0f, 48.0f, "2160p (4096x2160) DCI 4K 48Hz", fourCC("4d48")},
    {7680, 4320, 1.0f, 48.0f, "4320p (7680x4320) UHD 8K 48Hz", fourCC("8k48")},
    {8192, 4320, 1.0f, 48.0f, "4320p (8192x4320) DCI 8K 48Hz", fourCC("8d48")},
    {1920, 1080, 1.0f, 120.0f, "1080p 120Hz", fourCC("Hp12")},
    {2048, 1080, 1.0f, 120.0f, "1080p (2048x1080) DCI 2K 120Hz", fourCC("2d12")},
    {3840, 2160, 1.0f, 120.0f, "2160p (3840x2160) UHD 4K 120Hz", fourCC("4k12")},
    {4096, 2160, 1.0f, 120.0f, "4096p (4096x2160) DCI 4K 120Hz", fourCC("4d12")},
};

// The first five rows are mono and the last five repeat them in the same order for stereo, so row
// 1 and row 6 are both 10 bit YUV. A pixel format therefore occurs twice and cannot identify a row
// by itself. The row count in the header must match: with too few rows here the rest would be
// zero-filled, and isStereoFormat would hand a null description to strstr.
const DeckLinkDataFormat dataFormats[numDataFormatRows] = {
    {"8 Bit YUV", bmdFormat8BitYUV, ZolApp::VideoDevice::YCbCr8_422, false},
    {"10 Bit YUV", bmdFormat10BitYUV, ZolApp::VideoDevice::YCbCr10_V210, false},
    {"8 Bit RGBA", bmdFormat8BitBGRA, ZolApp::VideoDevice::BGRA8, true},
    {"10 Bit RGB", bmdFormat10BitRGBXLE, ZolApp::VideoDevice::RGB10X2, true},
    {"12 Bit RGB", bmdFormat12BitRGBLE, ZolApp::VideoDevice::RGB16, true},
    {"Stereo 8 Bit YUV", bmdFormat8BitYUV, ZolApp::VideoDevice::YCbCr8_422, false},
    {"Stereo 10 Bit YUV", bmdFormat10BitYUV, ZolApp::VideoDevice::YCbCr10_V210, false},
    {"Stereo 8 Bit RGBA", bmdFormat8BitBGRA, ZolApp::VideoDevice::BGRA8, true},
    {"Stereo 10 Bit RGB", bmdFormat10BitRGBXLE, ZolApp::VideoDevice::RGB10X2, true},
    {"Stereo 12 Bit RGB", bmdFormat12BitRGBLE, ZolApp::VideoDevice::RGB16, true},
};

// The position is the transport index that both helpers below switch on, so reordering the names
// would select other links. "Default" and "Single Link" lead to the same driver values, and the
// last two entries are both quad link, differing only in square division.
const char* const video4KTransports[numVideo4KTransportRows] = {
    "Default", "Single Link", "Dual Link", "Quad Link", "Quad Link-Square Division Quad Split mode"};

// An entry added here needs the header's count raised as well, or the array will not compile.
const char* const syncSources[numSyncSourceRows] = {"Composite", "SDI"};

// The description doubles as data: the match is case-sensitive and finds the word anywhere in the
// text, so "Stereo 8 Bit YUV" is stereo and "8 Bit YUV" is not. Rewording a row can change how it
// is classified.
bool isStereoFormat(const DeckLinkDataFormat& format)
{
    return std::strstr(format.description, "Stereo") != nullptr;
}

// Square division plays no part in this flag, so indices 3 and 4 get the same answer;
// getBmdLinkConfiguration tells them apart.
BMDSupportedVideoModeFlags getBmdSupportedVideoModeFlag(size_t transport)
{
    switch (transport)
    {
    case 0:
    case 1: return bmdSupportedVideoModeSDISingleLink;
    case 2: return bmdSupportedVideoModeSDIDualLink;
    case 3:
    case 4: return bmdSupportedVideoModeSDIQuadLink;
    // Unlike this helper, getBmdLinkConfiguration treats an index past the table as single link.
    default: return 0;
    }
}

// Yields a link configuration and a square division setting together: index 2 gives dual link and
// -1, index 3 quad link and 0, index 4 quad link and 1.
uint32_t getBmdLinkConfiguration(size_t transport, int& squareDivision)
{
    // Set before any return, so the caller's variable is overwritten on each path; -1 differs from
    // both real settings and means that square division does not apply.
    squareDivision = -1;
    if (transport == 3 || transport == 4)
    {
        squareDivision = transport == 4 ? 1 : 0;
        return bmdLinkConfigurationQuadLink;
    }
    // Indices 0 and 1 end here as single link, and so does any index outside the table.
    return transport == 2 ? bmdLinkConfigurationDualLink : bmdLinkConfigurationSingleLink;
}

} // namespace BmdOutput
