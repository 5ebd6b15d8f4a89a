/*
 * Runs libjpeg's decoding and encoding as steps that return false on a fatal error. A create step
 * must come first, because it installs the error handlers the later steps rely on, and a destroy
 * step comes last, after success or failure alike. A jump buffer is valid only while the function
 * that set it is still running, so the steps between arm it anew each time. Decoding is also
 * bounded in memory and in number of scans.
 */
#include "JpegCalls.h"

#include <iostream>

namespace ZolFB {
namespace JPEG {

namespace {

// Most that the decoder may allocate for its own buffers (whole-image
// coefficients of progressive files); more asks for what no real image needs.
constexpr long largestDecoderMemory = long(1) << 30;

// Real progressive files have some ten scans; each scan passes over the
// whole image, so a few bytes per scan could make a small file take minutes.
constexpr int mostScans = 100;

[[noreturn]] void onError(j_common_ptr info)
{
    // The cast holds because `manager` is the first member of ErrorRecord, so a pointer to it is
    // also a pointer to the record.
    ErrorRecord* record = reinterpret_cast<ErrorRecord*>(info->err);
    record->failed = true;
    std::longjmp(record->jump, 1);
}

void onMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    std::cerr << "WARNING: JPEG: " << text << std::endl;
}

// libjpeg calls this while it works and takes no result from it, so the only way to stop is the
// jump in onError. Scan 100 still passes and scan 101 fails the step in progress. The
// is_decompressor test must come before the cast.
void onProgress(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > mostScans)
        onError(info);
}

void setErrorHandler(ErrorRecord& error)
{
    // jpeg_std_error fills in every handler, so ours must be set after it; its own error_exit
    // would end the process.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = onError;
    error.manager.output_message = onMessage;
    error.failed = false;
}

} // namespace

bool createDecompressor(DecodeCalls& d)
{
    setErrorHandler(d.error);
    d.info.err = &d.error.manager;
    // Armed before the create call, which can itself fail. `created` is then not set, so the
    // caller must have it false beforehand for destroyDecompressor to skip the struct.
    if (setjmp(d.error.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    // Creation clears the struct apart from a few fields such as `err`, so the memory limit and
    // the progress monitor can be set only now.
    d.info.mem->max_memory_to_use = largestDecoderMemory;
    d.progress.progress_monitor = onProgress;
    d.info.progress = &d.progress;
    // Markers are kept only if asked for before the header is read. A segment's data is at most
    // 65533 bytes, so the limit of 0xffff keeps each one whole.
    jpeg_save_markers(&d.info, JPEG_COM, 0xffff);
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xffff);
    return true;
}

bool useStdioSource(DecodeCalls& d, std::FILE* file)
{
    if (setjmp(d.error.jump)) return false;
    jpeg_stdio_src(&d.info, file);
    return true;
}

bool useMemorySource(DecodeCalls& d, const unsigned char* data, size_t size)
{
    if (setjmp(d.error.jump)) return false;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    return true;
}

bool readHeader(DecodeCalls& d, int& result)
{
    if (setjmp(d.error.jump)) return false;
    // TRUE demands an image: a file with only tables is a fatal error, and `result` keeps its old
    // value.
    result = jpeg_read_header(&d.info, TRUE);
    return true;
}

bool calcOutputDimensions(DecodeCalls& d)
{
    if (setjmp(d.error.jump)) return false;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

bool startDecompress(DecodeCalls& d)
{
    if (setjmp(d.error.jump)) return false;
    jpeg_start_decompress(&d.info);
    return true;
}

bool readScanlines(DecodeCalls& d, JSAMPARRAY rows, JDIMENSION count, JDIMENSION& read)
{
    if (setjmp(d.error.jump)) return false;
    // `read` can be less than `count`, so callers must advance by it; after a failure it is
    // unchanged.
    read = jpeg_read_scanlines(&d.info, rows, count);
    return true;
}

bool readRawData(DecodeCalls& d, JSAMPIMAGE planes, JDIMENSION count)
{
    if (setjmp(d.error.jump)) return false;
    jpeg_read_raw_data(&d.info, planes, count);
    return true;
}

bool finishDecompress(DecodeCalls& d)
{
    if (setjmp(d.error.jump)) return false;
    jpeg_finish_decompress(&d.info);
    return true;
}

void destroyDecompressor(DecodeCalls& d)
{
    // Clearing the flag makes a second call do nothing.
    if (d.created) jpeg_destroy_decompress(&d.info);
    d.created = false;
}

bool createCompressor(EncodeCalls& e)
{
    setErrorHandler(e.error);
    e.info.err = &e.error.manager;
    if (setjmp(e.error.jump)) return false;
    jpeg_create_compress(&e.info);
    e.created = true;
    return true;
}

bool startCompress(EncodeCalls& e, JDIMENSION width, JDIMENSION height, int components, double gamma, int quality,
                   UINT16 xDensity, UINT16 yDensity)
{
    if (setjmp(e.error.jump)) return false;
    e.info.image_width = width;
    e.info.image_height = height;
    e.info.input_components = components;
    e.info.in_color_space = JCS_RGB;
    e.info.input_gamma = gamma;
    // The defaults depend on in_color_space, so that is set before them. They also reset the
    // quality and the densities, so those must follow.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, FALSE);
    e.info.density_unit = 0;
    e.info.X_density = xDensity;
    e.info.Y_density = yDensity;
    jpeg_start_compress(&e.info, TRUE);
    return true;
}

bool writeScanlines(EncodeCalls& e, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(e.error.jump)) return false;
    jpeg_write_scanlines(&e.info, rows, count);
    return true;
}

bool finishCompress(EncodeCalls& e)
{
    if (setjmp(e.error.jump)) return false;
    // This writes out what is still buffered and the end-of-image marker; without it the file is
    // incomplete.
    jpeg_finish_compress(&e.info);
    return true;
}

void destroyCompressor(EncodeCalls& e)
{
    if (e.created) jpeg_destroy_compress(&e.info);
    e.created = false;
}

} // namespace JPEG
} // namespace ZolFB
