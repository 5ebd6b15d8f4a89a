/*
 * Registers the PNG type and describes or reads files through PNG::ReadFile. The constructor of
 * that class parses the header and sets up the conversions, so a description decodes no pixels.
 */
#include "PNG/IOpng.h"

#include "PngFile.h"

namespace ZolFB {

IOpng::IOpng() : FrameBufferIO("IOpng", "m9") { addType("png", "Portable Network Graphics Image", 1548); }

std::string IOpng::about() const { return std::string("PNG (libpng ") + PNG_LIBPNG_VER_STRING + ")"; }

void IOpng::getImageInfo(const std::string& path, FBInfo& info) const
{
    const PNG::ReadFile file(path);
    info.width = int(file.calls().width);
    info.height = int(file.calls().height);
    // Counted after the conversions, so a palette image with transparency reports 4, the same as
    // the buffer a read makes.
    info.numChannels = file.calls().channels;
    info.dataType = file.dataType();
    info.orientation = FrameBuffer::TOPLEFT;
    info.pixelAspect = file.pixelAspect();
    file.addAttributes(info.proxy);
}

void IOpng::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    PNG::ReadFile file(path);
    file.readInto(fb);
    const float aspect = file.pixelAspect();
    if (aspect != 1.0f) fb.setPixelAspectRatio(aspect);
    file.addAttributes(fb);
}

} // namespace ZolFB
