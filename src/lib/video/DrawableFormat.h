#ifndef ZOLGLF_DRAWABLEFORMAT_H
#define ZOLGLF_DRAWABLEFORMAT_H

#include <ZolApp/VideoDevice.h>

namespace ZolGLF {

// What an OpenGL device reports of itself: its size at scale and aspect 1,
// no rate, described by its hardware identification.
inline ZolApp::VideoDevice::Resolution drawableResolution(const ZolApp::VideoDevice& device)
{
    ZolApp::VideoDevice::Resolution r;
    r.width = device.width();
    r.height = device.height();
    r.pixelAspect = 1.0f;
    r.pixelScale = 1.0f;
    return r;
}

inline ZolApp::VideoDevice::VideoFormat drawableFormat(const ZolApp::VideoDevice& device)
{
    ZolApp::VideoDevice::VideoFormat f;
    f.width = device.width();
    f.height = device.height();
    f.pixelAspect = 1.0f;
    f.pixelScale = 1.0f;
    f.hz = 0.0f;
    f.description = device.hardwareIdentification();
    return f;
}

} // namespace ZolGLF

#endif
