#ifndef HTJ2K_DECODESAMPLES_H
#define HTJ2K_DECODESAMPLES_H

#include <HTJ2K/SampleImage.h>

#include <cstddef>
#include <functional>

namespace ZolFB {
namespace HTJ2K {

// Decodes the code stream of `size` bytes at `stream` with OpenJPH into
// `image`: component 0's reconstructed size, one channel per component,
// samples of the depth's size and shift (sampleDepth), held to the
// component-0 range; components sampled more coarsely or finely than
// component 0 are repeated or thinned onto its grid. Throws
// std::runtime_error when the stream's shape is not the image's or OpenJPH
// hands out too few lines; OpenJPH's own errors pass through. `rowsDone`
// (when given) hears, every so many rows, how many rows from the top are
// complete.
// The stream's headers and tile parts must have been checked
// (readCodeStreamHeader, checkTileParts): this is where OpenJPH meets what only
// decoding finds, so it runs in the decoder process.
void decodeSamples(const unsigned char* stream, size_t size, const SampleImage& image,
                   const std::function<void(int)>& rowsDone = {});

} // namespace HTJ2K
} // namespace ZolFB

#endif
