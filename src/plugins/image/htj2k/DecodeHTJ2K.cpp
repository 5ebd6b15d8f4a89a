#include "HTJ2K/DecodeHTJ2K.h"

#include "CodeStreamHeader.h"
#include "LineStore.h"
#include "SampleDepth.h"
#include "TileParts.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <memory>

namespace ZolFB {

FrameBuffer* decodeHTJ2K(ojph::infile_base* input, FrameBuffer* buffer)
{
    const ojph::si64 start = input->tell();
    ojph::codestream codestream;
    const HTJ2K::CodeStreamHeader header = HTJ2K::readCodeStreamHeader(codestream, *input);
    if (header.isSigned) throw UnsupportedException("HTJ2K: unsupported signed jpeg2000 image");
    if (header.nonLinear) throw UnsupportedException("HTJ2K: unsupported notlinear transform in jpeg2000 image");
    HTJ2K::checkComponentSizes(codestream, "jpeg2000 image");
    switch (HTJ2K::checkTileParts(*input, start, header.tiles))
    {
    case HTJ2K::TilePartCheck::Complete: break;
    case HTJ2K::TilePartCheck::Truncated: throw IOException("HTJ2K: truncated jpeg2000 image");
    case HTJ2K::TilePartCheck::UnknownTile: throw IOException("HTJ2K: tile index out of range in jpeg2000 image");
    case HTJ2K::TilePartCheck::MissingTile: throw IOException("HTJ2K: missing tiles in jpeg2000 image");
    }

    const HTJ2K::SampleDepth depth = HTJ2K::sampleDepth(header.bitDepth);
    const int width = int(header.width);
    const int height = int(header.height);
    const int channels = int(header.components);
    std::unique_ptr<FrameBuffer> allocated;
    if (buffer)
    {
        buffer->restructure(width, height, 0, channels, depth.type);
        buffer->setOrientation(FrameBuffer::TOPLEFT);
    }
    else
    {
        allocated.reset(new FrameBuffer(width, height, channels, depth.type, nullptr, nullptr,
                                        FrameBuffer::NATURAL, 0, 0));
        buffer = allocated.get();
    }
    buffer->newAttribute<unsigned int>("fileBitDepth", header.bitDepth);

    try
    {
        // OpenJPH sizes its own state here, after the frame buffer has passed its limits.
        codestream.create();
        HTJ2K::LineStore lines(codestream, *buffer, depth, header.bitDepth);
        for (ojph::ui64 n = lines.lineCount(); n > 0; --n)
        {
            ojph::ui32 component = 0;
            const ojph::line_buf* line = codestream.pull(component);
            if (!line) throw Exception("HTJ2K: decoder returned fewer lines than the image has");
            lines.store(component, *line);
        }
    }
    catch (const char* what)
    {
        // OpenJPH's parsers throw bare strings about damaged tile data.
        ZolExc::throwWith<IOException>("HTJ2K: corrupt jpeg2000 image: ", what);
    }
    return allocated ? allocated.release() : buffer;
}

} // namespace ZolFB
