#ifndef PNG_PNGCALLS_H
#define PNG_PNGCALLS_H

// libpng leaves a failed call with longjmp. Each step below holds the setjmp
// for one group of library calls and nothing with a destructor, so a jump
// crosses only libpng's own frames and the step's; a step reports the failure
// by returning false, and the C++ code around it throws.

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace ZolFB {
namespace PNG {

// libpng's error pointer: set and jumped to by the error handler.
struct ErrorRecord
{
    int failed;
    std::jmp_buf jump;
};

// A file being read: the file, the library's structures and what the header says.
struct ReadCalls
{
    ErrorRecord error;
    std::FILE* file;
    png_structp png;
    png_infop info;
    png_infop endInfo;
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colorType;
    int interlace;
    int channels; // after the transformations of setReadTransforms
    size_t rowBytes;
};

// A file being written through `write` with `sink` as its argument.
struct WriteCalls
{
    ErrorRecord error;
    png_structp png;
    png_infop info;
};

// Creates the read structure; false when libpng could not.
bool createReadStruct(ReadCalls& r);
// Creates the information structures; false when either is missing.
bool createReadInfo(ReadCalls& r);
// Reads up to the image data and the header's fields.
bool readHeader(ReadCalls& r);
// Palette and grey below 8 bits to RGB, transparency to alpha, one sample per
// byte, 16-bit samples in the machine's order, interlacing handled; fills
// `channels` and `rowBytes`.
bool setReadTransforms(ReadCalls& r);
// Reads every row (one pointer per row) and the chunks after the image.
bool readRows(ReadCalls& r, png_bytepp rows);
// Releases the structures (the file is the caller's).
void destroyRead(ReadCalls& r);

using WriteFunction = void (*)(png_structp, png_bytep, size_t);
// Creates the write structure and its information structure; `failedStep` is
// 1 when the structure, 2 when the information structure could not be made.
bool createWrite(WriteCalls& w, void* sink, WriteFunction write, int& failedStep);
// Writes the header and every row; 16-bit rows are in the machine's order.
bool writeRows(WriteCalls& w, png_uint_32 width, png_uint_32 height, int bitDepth, int colorType, png_bytepp rows);
void destroyWrite(WriteCalls& w);

} // namespace PNG
} // namespace ZolFB

#endif
