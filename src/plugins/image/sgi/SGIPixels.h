#ifndef ZOL_SGI_SGIPIXELS_H
#define ZOL_SGI_SGIPIXELS_H

#include "SGIHeader.h"

#include <ZolFB/FrameBuffer.h>

#include <cstdio>
#include <string>

namespace ZolFB {
namespace SGI {

// Both fill the planes of `fb` (one per channel, shaped for the header's
// image, rows bottom first) from `file`, positioned after the header. What
// the file does not supply is cleared. Failures throw ZolFB::IOException
// naming `path`.

// Uncompressed planes one after the other. A file that ends early is read as
// far as it goes and gets "PartialImage" = 1.0; one that holds less than a
// sixteenth of its pixel data is refused before anything is read.
void readVerbatim(std::FILE* file, const Header& header, FrameBuffer& fb, const std::string& path);

// Run-length coded rows found through the start and length tables.
void readRLE(std::FILE* file, const Header& header, FrameBuffer& fb, const std::string& path);

// Refuses, before `fb` is shaped, a file too short for the pixels its header
// declares: the tables of a run-length file, or a sixteenth of the least
// encoding of its pixels.
void checkDataSize(std::FILE* file, const Header& header, const std::string& path);

} // namespace SGI
} // namespace ZolFB

#endif
