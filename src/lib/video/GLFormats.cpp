/*
 * Translates the host's data formats into OpenGL terms: what a texture stores, how its pixels are
 * laid out in memory and how many bytes each takes. The two lookups read one shared table through
 * glFormat, while the size is worked out from format and type alone, so it also serves pairs that
 * are not in the table.
 */
#include "ZolGLF/GLFormats.h"

namespace ZolGLF {

namespace {

using Format = ZolApp::VideoDevice::InternalDataFormat;

struct GLFormat
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// Indexed by InternalDataFormat. The Y'CbCr formats are rendered as RGB and
// subsampled or repacked by the device after the read-back.
const GLFormat formats[] = {
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},                       // RGB8
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},                     // RGBA8
    {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},                     // BGRA8
    {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT},                     // RGB16
    {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},                   // RGBA16
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},        // RGB10X2
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},    // RGB10X2Rev
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},                        // RGB16F
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},                      // RGBA16F
    {GL_RGB32F, GL_RGB, GL_FLOAT},                             // RGB32F
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},                           // RGBA32F
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},                       // YCbCr8A
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},                       // YCbCr8_422
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},                       // YCbCr8B
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},        // YCbCr10_422
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},        // YCbCr10_V210
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},        // YCbCr16_P216
};

// The enum's value is the row number, so the rows have to stay in the enum's order. A value
// outside the table gets half-float RGBA instead of reading past the end.
const GLFormat& glFormat(Format format)
{
    static const GLFormat fallback = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    const int index = static_cast<int>(format);
    return index >= 0 && index < int(sizeof formats / sizeof formats[0]) ? formats[index] : fallback;
}

} // namespace

GLenum internalFormatFromDataFormat(Format format)
{
    return glFormat(format).internalFormat;
}

// BGRA8 and RGBA8 share an internal format and differ only here, in the order of the channels.
std::pair<GLenum, GLenum> textureFormatFromDataFormat(Format format)
{
    const GLFormat& f = glFormat(format);
    return {f.format, f.type};
}

// Multiplies components by bytes per component, so GL_RGB with GL_HALF_FLOAT gives 3 * 2 = 6.
// Packed types hold the whole pixel in 32 bits, hence 4 without multiplying. Other types count as
// one byte per component, and an unlisted format as one component.
size_t pixelSizeFromTextureFormat(GLenum format, GLenum type)
{
    size_t components = 1;
    switch (format)
    {
    case GL_RGB: components = 3; break;
    case GL_RGBA:
    case GL_BGRA: components = 4; break;
    case GL_LUMINANCE_ALPHA: components = 2; break;
    }
    switch (type)
    {
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT: return components * 2;
    case GL_FLOAT: return components * 4;
    case GL_UNSIGNED_INT_10_10_10_2:
    case GL_UNSIGNED_INT_2_10_10_10_REV: return 4;
    }
    return components;
}

} // namespace ZolGLF
