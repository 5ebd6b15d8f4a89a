#include "ZolTest/HostGLDevice.h"

#include <ZolGLF/GLFormats.h>

namespace ZolTest {

HostGLDevice::HostGLDevice(size_t width, size_t height, unsigned capabilities, InternalDataFormat format)
    : GLVideoDevice(nullptr, "Host View", capabilities), m_width(width), m_height(height), m_format(format),
      m_frame(width, height, ZolGLF::internalFormatFromDataFormat(format))
{
    m_frame.newColorRenderBuffer();
}

ZolApp::VideoDevice::DataFormat HostGLDevice::dataFormatAtIndex(size_t) const
{
    DataFormat f;
    f.iformat = m_format;
    f.description = "view";
    return f;
}

} // namespace ZolTest
