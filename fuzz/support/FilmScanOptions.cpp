/*
 * Turns seven input bits into four plug-in attributes, taken in a fixed order: changing that order
 * changes what existing seeds mean.
 */
#include "ImagePluginTarget.h"

namespace ZolFuzz {

void chooseFilmScanOptions(OptionBits& options, ZolFB::FrameBufferIO& io)
{
    static const char* const formats[] = {"RGB8",     "RGB16",    "RGBA8",       "RGBA16",
                                          "RGB10_A2", "A2_BGR10", "RGB8_PLANAR", "RGB16_PLANAR"};
    // Three bits give 0 to 7, which matches the eight names.
    io.setStringAttribute("format", formats[options.take(3)]);
    io.setIntAttribute("ioMethod", int(options.take(2)));
    io.setIntAttribute("ioSize", options.flag() ? 512 : 61440);
    io.setBoolAttribute("useChromaticies", options.flag());
}

} // namespace ZolFuzz
