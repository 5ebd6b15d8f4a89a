#include "Tiff/IOtiff.h"

#include "TiffFile.h"
#include "TiffImage.h"
#include "TiffSamples.h"
#include "TiffTags.h"

#include <ZolExc/Throw.h>

namespace ZolFB {

using namespace Tiff;

void IOtiff::getImageInfo(const std::string& path, FBInfo& info) const
{
    const TiffFile file(path, StandardIO, ioSize(), ioMaxAsync(), "TIFF cannot open ");
    TIFF* tif = file.handle();
    const TiffImage image = readImageFields(tif);
    info.width = int(image.width);
    info.height = int(image.height);
    info.numChannels = image.samples;
    info.pixelAspect = setResolutionAttributes(tif, info.proxy, true);
    setTagAttributes(tif, info.proxy);

    info.dataType = image.bits == 1 ? FrameBuffer::BIT : bufferType(image.bits, image.format);
    if (info.dataType == FrameBuffer::UNSET) ZolExc::throwWith<Exception>("Sorry, unsupported bit depth.");
    info.orientation = takesRGBAPath(image, m_addAlpha) ? FrameBuffer::NATURAL : bufferOrientation(image);
}

} // namespace ZolFB
