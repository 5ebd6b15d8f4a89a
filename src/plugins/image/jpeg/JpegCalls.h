#ifndef JPEG_JPEGCALLS_H
#define JPEG_JPEGCALLS_H

// libjpeg's fatal-error handler must not return. Ours leaves the library with
// longjmp to the step that made the call: each step below holds the setjmp
// for one library call and nothing with a destructor, so a jump crosses only
// libjpeg's frames and the step's. A step reports the failure by returning
// false, and the C++ code around it throws.

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace ZolFB {
namespace JPEG {

// libjpeg's error manager with the jump back and the call's error flag.
struct ErrorRecord
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool failed;
};

struct DecodeCalls
{
    ErrorRecord error;
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    bool created;
};

struct EncodeCalls
{
    ErrorRecord error;
    jpeg_compress_struct info;
    bool created;
};

// Creates the decompressor; COM, APP1 and APP2 markers are kept, and a file
// of more scans than real progressive files use is refused.
bool createDecompressor(DecodeCalls& d);
// Reads through stdio, or from memory; a source that runs out supplies an
// end-of-image marker (with a warning), so a cut file reads the same both ways.
bool useStdioSource(DecodeCalls& d, std::FILE* file);
bool useMemorySource(DecodeCalls& d, const unsigned char* data, size_t size);
bool readHeader(DecodeCalls& d, int& result);
bool calcOutputDimensions(DecodeCalls& d);
bool startDecompress(DecodeCalls& d);
bool readScanlines(DecodeCalls& d, JSAMPARRAY rows, JDIMENSION count, JDIMENSION& read);
bool readRawData(DecodeCalls& d, JSAMPIMAGE planes, JDIMENSION count);
bool finishDecompress(DecodeCalls& d);
void destroyDecompressor(DecodeCalls& d);

bool createCompressor(EncodeCalls& e);
// Sets the image's shape, the library's defaults, then the quality (0 to 100,
// not forced to baseline) and the density pair (unit 0: a pixel aspect), and
// starts compression.
bool startCompress(EncodeCalls& e, JDIMENSION width, JDIMENSION height, int components, double gamma, int quality,
                   UINT16 xDensity, UINT16 yDensity);
bool writeScanlines(EncodeCalls& e, JSAMPARRAY rows, JDIMENSION count);
bool finishCompress(EncodeCalls& e);
void destroyCompressor(EncodeCalls& e);

} // namespace JPEG
} // namespace ZolFB

#endif
