/*
 * Registers the three Targa extensions with one shared list of RLE and raw codecs, and hands the
 * I/O settings unchanged to the streaming base.
 */
#include "Targa/IOtarga.h"

namespace ZolFB {

IOtarga::IOtarga(IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOtarga", "m7", ioMethod, ioSize, ioMaxAsync)
{
    const StringPairVector codecs{{"RLE", "Run Length Encoding"}, {"RAW", "Raw (no compression)"}};
    for (const char* extension : {"targa", "tga", "tpic"}) addType(extension, "TARGA Image", 66060, codecs);
}

IOtarga::~IOtarga() = default;

std::string IOtarga::about() const { return "TARGA (Plimb)"; }

} // namespace ZolFB
