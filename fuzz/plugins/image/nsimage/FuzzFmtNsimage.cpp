// fmt_nsimage as the host drives it, over the image stand-in's PNG, JPEG
// (with EXIF) and TIFF decoders and its TIFF encoder. The input's first byte
// chooses whether images carry a drawing-only representation first (1 bit);
// the rest is the file.
#include <ImagePluginTarget.h>

#include <StandIn/ImageControls.h>

namespace {

void choose(ZolFuzz::OptionBits& options, ZolFB::FrameBufferIO&, ZolFB::FrameBufferIO::ReadRequest&)
{
    StandIn::setLeadingDrawingRepresentation(options.flag());
}

} // namespace

ZOL_IMAGE_PLUGIN_FUZZ_TARGET("fmt_nsimage", 1, choose)
