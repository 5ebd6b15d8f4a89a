#ifndef ZOLGLF_GLFORMATS_H
#define ZOLGLF_GLFORMATS_H

#include <ZolApp/VideoDevice.h>
#include <ZolGLF/GL.h>

#include <cstddef>
#include <utility>

namespace ZolGLF {

// The OpenGL internal format a data format is rendered in; GL_RGBA16F for a
// value that is no data format.
GLenum internalFormatFromDataFormat(ZolApp::VideoDevice::InternalDataFormat format);
// The pixel format and type it is read back with (format, type);
// (GL_RGBA, GL_HALF_FLOAT) for a value that is no data format.
std::pair<GLenum, GLenum> textureFormatFromDataFormat(ZolApp::VideoDevice::InternalDataFormat format);
// Bytes of one pixel of that format and type.
size_t pixelSizeFromTextureFormat(GLenum format, GLenum type);

} // namespace ZolGLF

#endif
