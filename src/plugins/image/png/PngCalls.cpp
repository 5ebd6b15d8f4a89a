/*
 * Runs libpng in small steps that turn its errors into return values. Reading goes through
 * createReadStruct, createReadInfo, readHeader, setReadTransforms and readRows, each relying on
 * what the one before left in ReadCalls; writing goes through createWrite and writeRows. The
 * destroy functions end either sequence, also after a step that failed.
 */
#include "PngCalls.h"

#include <iostream>

namespace ZolFB {
namespace PNG {

namespace {

// libpng requires that an error handler does not return. The jump lands in whichever step armed
// the record last, and the message is dropped.
[[noreturn]] void onError(png_structp png, png_const_charp)
{
    ErrorRecord* record = static_cast<ErrorRecord*>(png_get_error_ptr(png));
    record->failed = 1;
    std::longjmp(record->jump, 1);
}

void onWarning(png_structp, png_const_charp message)
{
    std::cerr << "WARNING: PNG: " << message << std::endl;
}

} // namespace

bool createReadStruct(ReadCalls& r)
{
    r.error.failed = 0;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.error, onError, onWarning);
    if (!r.png) return false;
    png_set_error_fn(r.png, &r.error, onError, onWarning);
    return true;
}

bool createReadInfo(ReadCalls& r)
{
    r.info = png_create_info_struct(r.png);
    // Chunks that follow the image data are collected here by readRows, apart from those read
    // before it.
    r.endInfo = png_create_info_struct(r.png);
    return r.info && r.endInfo;
}

bool readHeader(ReadCalls& r)
{
    // Each step arms the jump again, because a jump into an earlier step's frame, which has
    // already returned, would be undefined.
    if (setjmp(r.error.jump)) return false;
    png_init_io(r.png, r.file);
    // No signature bytes were consumed beforehand, so libpng reads and checks all eight itself.
    png_set_sig_bytes(r.png, 0);
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &r.width, &r.height, &r.bitDepth, &r.colorType, &r.interlace, nullptr, nullptr);
    return true;
}

bool setReadTransforms(ReadCalls& r)
{
    if (setjmp(r.error.jump)) return false;
    if (r.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    // Grey below 8 bits also widens to three channels, so a set 1-bit pixel becomes 255, 255, 255.
    // Grey of 8 or 16 bits stays a single channel.
    if (r.colorType == PNG_COLOR_TYPE_GRAY && r.bitDepth < 8) png_set_gray_to_rgb(r.png);
    if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
    if (r.bitDepth < 8) png_set_packing(r.png);
    // PNG stores the high byte first; the swap puts the low byte first, as little-endian machines
    // hold it.
    if (r.bitDepth == 16) png_set_swap(r.png);
    if (r.interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(r.png);
    // This must follow every transformation and precede the two queries, which would otherwise
    // describe the file's own layout. A palette row of 100 pixels at 8 bits goes from 100 bytes to
    // 400 when it has transparency. bitDepth keeps the header's value.
    png_read_update_info(r.png, r.info);
    r.channels = png_get_channels(r.png, r.info);
    r.rowBytes = png_get_rowbytes(r.png, r.info);
    return true;
}

bool readRows(ReadCalls& r, png_bytepp rows)
{
    if (setjmp(r.error.jump)) return false;
    png_read_image(r.png, rows);
    png_read_end(r.png, r.endInfo);
    return true;
}

void destroyRead(ReadCalls& r)
{
    // Null stands in for a structure that was never made, and clearing the pointers afterwards
    // makes a second call harmless.
    if (r.png) png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, r.endInfo ? &r.endInfo : nullptr);
    r.png = nullptr;
    r.info = nullptr;
    r.endInfo = nullptr;
}

bool createWrite(WriteCalls& w, void* sink, WriteFunction write, int& failedStep)
{
    w.error.failed = 0;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.error, onError, onWarning);
    if (!w.png)
    {
        failedStep = 1;
        return false;
    }
    w.info = png_create_info_struct(w.png);
    if (!w.info)
    {
        // The write structure stays in w.png, so destroyWrite has to be called after this failure
        // too.
        failedStep = 2;
        return false;
    }
    png_set_write_fn(w.png, sink, write, nullptr);
    return true;
}

bool writeRows(WriteCalls& w, png_uint_32 width, png_uint_32 height, int bitDepth, int colorType, png_bytepp rows)
{
    if (setjmp(w.error.jump)) return false;
    png_set_IHDR(w.png, w.info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(w.png, w.info, rows);
    // This one call writes the header, the rows and the end chunk, so the row pointers must stay
    // valid until it returns.
    png_write_png(w.png, w.info, bitDepth == 16 ? PNG_TRANSFORM_SWAP_ENDIAN : PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

void destroyWrite(WriteCalls& w)
{
    if (w.png) png_destroy_write_struct(&w.png, w.info ? &w.info : nullptr);
    w.png = nullptr;
    w.info = nullptr;
}

} // namespace PNG
} // namespace ZolFB
