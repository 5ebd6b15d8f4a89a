#ifndef ARI_HEADERATTRIBUTES_H
#define ARI_HEADERATTRIBUTES_H

#include <ArriRaw/ArriRaw.h>
#include <ZolFB/FrameBuffer.h>

namespace ZolFB {
namespace ARI {

// Copies the ARRIRAW file header's fields into "ARRI-VFX/", "ARRI-Clip/",
// "ARRI-Image/", "ARRI-Content/", "ARRI-Camera/", "ARRI-Lens/", "ARRI-Sound/"
// and "ARRI/" attributes of `fb`, group after group.
void setHeaderAttributes(FrameBuffer& fb, const ArriRawMeta::ArriFileHeaderV3& header);

} // namespace ARI
} // namespace ZolFB

#endif
