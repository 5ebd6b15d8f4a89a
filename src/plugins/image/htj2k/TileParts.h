#ifndef ZOL_HTJ2K_TILEPARTS_H
#define ZOL_HTJ2K_TILEPARTS_H

#include "OpenJPH.h"

namespace ZolFB {

// Whether every tile part of the code stream that starts at `start` in
// `input` is there in full, as its SOT segment's length (Psot) says; a tile
// part of length 0 runs to the end, and a header this walk cannot follow is
// left to OpenJPH to report. OpenJPH decodes the missing data of a cut stream
// as zeros without a word. The input's position is restored.
bool tilePartsComplete(ojph::infile_base& input, ojph::si64 start);

} // namespace ZolFB

#endif
