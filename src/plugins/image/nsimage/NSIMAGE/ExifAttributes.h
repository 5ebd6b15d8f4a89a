#ifndef NSIMAGE_EXIFATTRIBUTES_H
#define NSIMAGE_EXIFATTRIBUTES_H

#include <ZolFB/FrameBuffer.h>

class NSDictionary;

namespace ZolFB {
namespace NSImageBridge {

// One string attribute per key of the EXIF dictionary: a number as its text,
// a string as it is, an array as its first and second element's text joined
// by "." (one element: its text; none: ""); values of other classes are left out.
void setExifAttributes(FrameBuffer& fb, NSDictionary* exif);

} // namespace NSImageBridge
} // namespace ZolFB

#endif
