#ifndef ZOL_TEST_HTJ2KSTREAMS_H
#define ZOL_TEST_HTJ2KSTREAMS_H

#include <HTJ2K/DecodeHTJ2K.h>

#include <cstdint>
#include <string>
#include <vector>

namespace HTJ2KTest {

using Bytes = std::vector<std::uint8_t>;

// A source image: interleaved unsigned samples of `bitDepth` bits.
struct Image
{
    int width;
    int height;
    int components;
    int bitDepth;
    std::vector<std::uint32_t> samples;

    std::uint32_t at(int x, int y, int c) const { return samples[size_t((y * width + x) * components + c)]; }
};

// Random samples, with the component's extremes 0 and 2^bitDepth - 1 at the
// first two pixels.
Image randomImage(int width, int height, int components, int bitDepth, unsigned seed);

// Writes `image` as PGM/PPM and compresses it with ojph_compress, losslessly
// unless `extraArguments` say otherwise; returns the code stream file's path.
std::string compressNetpbm(const std::string& folder, const std::string& name, const Image& image,
                           const std::string& extraArguments = "-reversible true");
// One component written as raw samples (16-bit little-endian above 8 bits) and
// compressed with ojph_compress, with the given signedness.
std::string compressRaw(const std::string& folder, const std::string& name, const Image& image, bool isSigned);

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);

// A lossless planar 8-bit code stream made with OpenJPH's encoder of an image
// `width` x `height` from (`origin`, `origin`) on the reference grid, each
// component with its (x, y) sampling step; `planes` holds each component's
// samples at its own size (planeSize).
Bytes encodeSubsampled(int width, int height, const std::vector<std::pair<int, int>>& sampling,
                       const std::vector<std::vector<std::uint8_t>>& planes, int origin = 0);
// Samples of a component with sampling step `step` over `size` reference-grid
// positions from `origin`.
int planeSize(int origin, int size, int step);

// Where the main header's first segment with `marker` starts, or the first
// SOT segment (marker 0xFF90); the stream's size when there is none.
size_t segmentAt(const Bytes& stream, std::uint16_t marker);
// The main header's first segment with `marker`, from its marker on.
Bytes segmentOf(const Bytes& stream, std::uint16_t marker);
// A COC segment for `component` (of fewer than 257) repeating the COD
// segment's coding style; a QCC segment repeating the QCD segment.
Bytes codingStyleOfComponent(const Bytes& stream, std::uint8_t component);
Bytes quantisationOfComponent(const Bytes& stream, std::uint8_t component);

// `stream` with marker segment `segment` placed after the SIZ segment.
Bytes withMainHeaderSegment(const Bytes& stream, const Bytes& segment);
// `stream` with `segment` placed first in tile part `tilePart`'s header (its
// length grown to match).
Bytes withTilePartSegment(const Bytes& stream, const Bytes& segment, int tilePart = 0);
// `stream` with an NLT marker segment (Cnlt = component, Tnlt = type) placed
// after the SIZ segment.
Bytes withNonLinearTransform(const Bytes& stream, std::uint16_t component, std::uint8_t type);
// `stream` with the SIZ segment's image and tile sizes set to the given size.
Bytes withImageSize(const Bytes& stream, std::uint32_t width, std::uint32_t height);
// `stream` with `byteCount` bytes of the SIZ segment, `offset` bytes after its
// marker, set to `value` (big-endian): Xsiz at 6, XOsiz at 14, XTsiz at 22,
// XTOsiz at 30, Csiz at 38, component c's Ssiz, XRsiz, YRsiz at 40 + 3c.
Bytes withSizField(const Bytes& stream, size_t offset, std::uint32_t value, int byteCount);

// decodeHTJ2K over an OpenJPH memory input of `stream`.
ZolFB::FrameBuffer* decode(const Bytes& stream, ZolFB::FrameBuffer* target);

// Sample (x, y, c) of an interleaved 8- or 16-bit buffer.
std::uint32_t stored(const ZolFB::FrameBuffer& fb, int x, int y, int c);
// Expects `fb` to have the image's shape and each sample to be the source's
// shifted left by `shift`.
void expectSamples(const ZolFB::FrameBuffer& fb, const Image& image, int shift);

} // namespace HTJ2KTest

#endif
