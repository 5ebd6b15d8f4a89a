#ifndef ZOL_HTJ2K_CODESTREAMHEADER_H
#define ZOL_HTJ2K_CODESTREAMHEADER_H

#include "DecodingState.h"
#include "ImageGrid.h"
#include "SampleDepth.h"

#include <HTJ2K/OpenJPH.h>
#include <ZolFB/FrameBuffer.h>

#include <string>

namespace ZolFB {
namespace HTJ2K {

// What the decoder and the description take from a code stream's main header.
struct CodeStreamHeader
{
    ojph::ui32 width;      // component 0's reconstructed size
    ojph::ui32 height;
    ojph::ui32 components;
    ojph::ui32 bitDepth;   // of component 0
    bool isSigned;         // component 0 holds signed samples
    bool nonLinear;        // component 0 has a non-linear point transform
    CodingLayout coding;
    ImageGrid grid;
};


// Reads the main header at `input`'s position with scanMainHeader (the
// position is restored). A header OpenJPH would act on unchecked is refused
// with an IOException: "HTJ2K: invalid image size header in jpeg2000 image"
// (SIZ), "HTJ2K: truncated jpeg2000 image" (the input ends in it), "HTJ2K:
// invalid main header in jpeg2000 image" (not made of marker segments),
// "HTJ2K: invalid coding header in jpeg2000 image" (COD, COC, QCD, QCC);
// derived quantisation, which OpenJPH does not decode, with an
// UnsupportedException "HTJ2K: unsupported quantisation in jpeg2000 image",
// and coding options OpenJPH skips (MainHeaderScan::unsupportedCoding) with
// one of unsupportedCodingOption.
CodeStreamHeader readCodeStreamHeader(ojph::infile_base& input);

// The UnsupportedException's text for a coding option OpenJPH would skip and
// so decode a wrong image, in the main header or a tile-part header.
constexpr const char* unsupportedCodingOption = "HTJ2K: unsupported coding option in jpeg2000 image";

// Throws UnsupportedException "HTJ2K: unsupported size W x H of component C in "
// followed by `where` when a component's reconstructed size does not fit a
// frame buffer's sizes. Run before anything is allocated for the image.
void checkComponentSizes(const CodeStreamHeader& header, const std::string& where);

// The frame-buffer type of samples of `depth`.
inline FrameBuffer::DataType frameBufferType(const SampleDepth& depth)
{
    return depth.sampleBytes == 1 ? FrameBuffer::UCHAR : FrameBuffer::USHORT;
}

} // namespace HTJ2K
} // namespace ZolFB

#endif
