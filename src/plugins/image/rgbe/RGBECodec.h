#ifndef ZOL_RGBE_RGBECODEC_H
#define ZOL_RGBE_RGBECODEC_H

#include "ByteSource.h"

#include <FilmScan/CheckedOutputFile.h>
#include <ZolFB/FrameBuffer.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ZolFB {
namespace RGBE {

// Each operation returns 0 on success and -1 after a failure, which it
// reports through rgbeError.

enum ErrorCode
{
    ReadError = 0,
    WriteError = 1,
    FormatError = 2
};

// Returns -1; unless `quiet`, first writes one line to standard error:
// "ERROR: IOrgbe while reading file", "... while writing file", or for a
// format error "ERROR: IOrgbe: " and `message`.
int rgbeError(ErrorCode code, const char* message, bool quiet);

// Skips the header lines up to the empty one and reads the resolution line,
// "-Y height +X width" (rows top to bottom); the sizes must be whole numbers
// a header may claim (within the shared image limits).
int readHeader(std::FILE* file, int& width, int& height, bool quiet);

// The least bytes of pixel data that a width x height image takes: every
// scan line run-length coded in runs of the longest length, or flat where
// the width cannot be run-length coded.
uint64_t leastPixelBytes(int width, int height);

// Reads `scanLines` rows of `width` pixels into `rgb` (3 floats a pixel, row
// after row): run-length coded scan lines, or flat data where the width
// cannot be coded or the first scan line is not.
int readPixelsRLE(ByteSource& in, float* rgb, int width, int scanLines);

// "#?RGBE", the format line, an empty line and the resolution line.
int writeHeader(FilmScan::CheckedOutputFile& out, int width, int height);

// Writes the rows of `fb` (3 float channels) top row first, run-length coded
// where the width allows, else flat.
int writePixelsRLE(FilmScan::CheckedOutputFile& out, const FrameBuffer& fb);

// Appends `count` bytes of one component plane run-length coded to `out`:
// runs of 4 or more equal bytes (up to 127) as runs, a short run of 2 or 3
// at the start of what precedes them as a run too, the rest as literal
// packets of up to 128 bytes.
void appendBytesRLE(std::vector<unsigned char>& out, const unsigned char* bytes, size_t count);

} // namespace RGBE
} // namespace ZolFB

#endif
