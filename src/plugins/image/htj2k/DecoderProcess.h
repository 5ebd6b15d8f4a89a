#ifndef ZOL_HTJ2K_DECODERPROCESS_H
#define ZOL_HTJ2K_DECODERPROCESS_H

#include <HTJ2K/OpenJPH.h>
#include <HTJ2K/SampleImage.h>

namespace ZolFB {
namespace HTJ2K {

// Decodes the code stream in [start, end) of `input`, checked beforehand
// (readCodeStreamHeader, checkTileParts), into `image`, which has its shape,
// in the HTJ2K decoder program: a worker process started at the first
// decode and reused, under a time limit in proportion to the image and an
// address-space limit of the stream, the samples, OpenJPH's decoding state
// (`stateBytes`) and a fixed allowance. A decode that fails there, or kills or hangs the
// process, throws IOException "HTJ2K: corrupt jpeg2000 image" (the process is
// started again for the next); a program that cannot be started,
// IOException "HTJ2K: cannot start the decoder " followed by its path and why.
// `input`'s position is left at `end`.
void decodeInDecoderProcess(ojph::infile_base& input, ojph::si64 start, ojph::si64 end, const SampleImage& image,
                            ojph::ui64 stateBytes);

} // namespace HTJ2K
} // namespace ZolFB

#endif
