#ifndef TARGA_TGAATTRIBUTES_H
#define TARGA_TGAATTRIBUTES_H

#include <Targa/TGAFile.h>

#include <ZolFB/FrameBuffer.h>

namespace ZolFB {
namespace Targa {

// "TARGA/ImageType" and "TARGA/PixelDepth".
void readAttributes(FrameBuffer& fb, const TGAFileHeader& header);

// "TARGA/Signature": the footer's text when it is present, else "N/A".
void setSignature(FrameBuffer& fb, bool footerFound);

// The attributes of a TGA 2.0 extension area of extensionAreaSize `bytes`;
// nothing when its size field says otherwise.
void readExtensionArea(FrameBuffer& fb, const unsigned char* bytes);

} // namespace Targa
} // namespace ZolFB

#endif
