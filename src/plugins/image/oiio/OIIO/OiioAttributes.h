#ifndef OIIO_OIIOATTRIBUTES_H
#define OIIO_OIIOATTRIBUTES_H

#include <ZolFB/FrameBuffer.h>

#include <OpenImageIO/imageio.h>

namespace ZolFB {

// The extra attributes of `spec` as attributes of `fb` (numbers and text of
// one value, the ICC profile as the buffer's profile), then "Reader".
void readAttrs(FrameBuffer& fb, const OIIO::ImageSpec& spec);

// "AlphaType": "Unpremultiplied" for Photoshop documents, "Premultiplied" otherwise.
void setAlphaType(FrameBuffer& fb, bool photoshop);

} // namespace ZolFB

#endif
