#include "HTJ2K/DecodeHTJ2K.h"

#include "CodeStreamHeader.h"
#include "DecoderProcess.h"
#include "TileParts.h"

#include <ZolFB/Exception.h>

#include <memory>

namespace ZolFB {

using namespace HTJ2K;

namespace {

// The bytes of the image's samples, at most the largest 64-bit number.
ojph::ui64 sampleBytes(const CodeStreamHeader& header, const SampleDepth& depth)
{
    const ojph::ui64 row = ojph::ui64(header.width) * header.components * ojph::ui64(depth.sampleBytes);
    const ojph::ui64 most = ~ojph::ui64(0);
    return header.height != 0 && row > most / header.height ? most : row * header.height;
}

// A stream may code a flat image in a byte per precinct, so its length does
// not bound its samples: a 180-byte stream can declare a 12 GB image, made
// and filled before the decoder finds anything wrong. Past this allowance,
// an image this many times larger than its stream is refused instead.
constexpr ojph::ui64 sampleAllowance = ojph::ui64(2) << 30;
constexpr ojph::ui64 mostSampleBytesPerStreamByte = ojph::ui64(1) << 16;

// Checks the tile parts and the stream's length against its image; returns
// where the image's data ends.
ojph::si64 checkData(ojph::infile_base& input, ojph::si64 start, const CodeStreamHeader& header,
                     const SampleDepth& depth)
{
    const TileParts parts = checkTileParts(input, start, header.grid.tiles());
    switch (parts.check)
    {
    case TilePartCheck::Complete: break;
    case TilePartCheck::Truncated: throw IOException("HTJ2K: truncated jpeg2000 image");
    case TilePartCheck::Invalid: throw IOException("HTJ2K: invalid tile part in jpeg2000 image");
    case TilePartCheck::UnknownTile: throw IOException("HTJ2K: tile index out of range in jpeg2000 image");
    case TilePartCheck::MissingTile: throw IOException("HTJ2K: missing tiles in jpeg2000 image");
    case TilePartCheck::Unsupported: throw UnsupportedException(unsupportedCodingOption);
    }
    const ojph::ui64 streamBytes = ojph::ui64(parts.end - start);
    const ojph::ui64 samples = sampleBytes(header, depth);
    if (streamBytes < header.grid.leastStreamBytes() ||
        (samples > sampleAllowance && samples / mostSampleBytesPerStreamByte > streamBytes))
        throw IOException("HTJ2K: too little data for the image size in jpeg2000 image");
    return parts.end;
}

// OpenJPH sizes its decoding state by tiles, code blocks and precincts, not
// by the image (decodingStateBytes): beyond this allowance and a multiple of
// the samples, the state is more than the image can need, and refused.
constexpr ojph::ui64 stateAllowance = ojph::ui64(4) << 30;
constexpr ojph::ui64 statePerSampleByte = 8;

} // namespace

FrameBuffer* decodeHTJ2K(ojph::infile_base* input, FrameBuffer* buffer)
{
    const ojph::si64 start = input->tell();
    const CodeStreamHeader header = readCodeStreamHeader(*input);
    if (header.isSigned) throw UnsupportedException("HTJ2K: unsupported signed jpeg2000 image");
    if (header.nonLinear) throw UnsupportedException("HTJ2K: unsupported notlinear transform in jpeg2000 image");
    checkComponentSizes(header, "jpeg2000 image");
    const SampleDepth depth = sampleDepth(header.bitDepth);
    const ojph::si64 end = checkData(*input, start, header, depth);
    const ojph::ui64 state = decodingStateBytes(header.grid, header.coding);
    if (state > stateAllowance && (state - stateAllowance) / statePerSampleByte > sampleBytes(header, depth))
        throw UnsupportedException("HTJ2K: unsupported tile and code-block sizes for the image size in jpeg2000 image");

    const FrameBuffer::DataType type = frameBufferType(depth);
    const int width = int(header.width);
    const int height = int(header.height);
    const int channels = int(header.components);
    std::unique_ptr<FrameBuffer> allocated;
    if (buffer)
    {
        buffer->restructure(width, height, 0, channels, type);
        buffer->setOrientation(FrameBuffer::TOPLEFT);
    }
    else
    {
        allocated.reset(new FrameBuffer(width, height, channels, type, nullptr, nullptr, FrameBuffer::NATURAL, 0, 0));
        buffer = allocated.get();
    }
    buffer->newAttribute<unsigned int>("fileBitDepth", header.bitDepth);
    decodeInDecoderProcess(*input, start, end,
                           {buffer->pixels(), width, height, channels, depth.sampleBytes, buffer->scanlineSize()},
                           state);
    return allocated ? allocated.release() : buffer;
}

} // namespace ZolFB
