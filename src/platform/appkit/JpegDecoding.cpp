// JPEG through libjpeg, from memory, to grey, RGB or CMYK samples, keeping
// the EXIF block. libjpeg's fatal-error handler must not return: ours leaves
// with longjmp, and the functions that hold a setjmp below make only libjpeg
// calls and hold nothing with a destructor.
#include "DecodedBitmap.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace {

struct JpegSource
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
};

// Real progressive files have some ten scans; each passes over the whole
// image, so a few bytes per scan could make a small file take minutes.
constexpr int mostScans = 100;
// Most that the decoder may allocate for its own buffers.
constexpr long largestDecoderMemory = long(1) << 28;

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegSource*>(info)->jump, 1);
}

void onMessage(j_common_ptr) {}

void onProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > mostScans) onError(info);
}

// The decompressor, its memory limit and its scan count check.
bool create(JpegSource& s)
{
    if (setjmp(s.jump)) return false;
    jpeg_create_decompress(&s.info);
    s.info.mem->max_memory_to_use = largestDecoderMemory;
    s.progress.progress_monitor = onProgress;
    s.info.progress = &s.progress;
    return true;
}

bool readHeader(JpegSource& s, const uint8_t* bytes, size_t size)
{
    if (setjmp(s.jump)) return false;
    jpeg_mem_src(&s.info, bytes, static_cast<unsigned long>(size));
    jpeg_save_markers(&s.info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&s.info, TRUE);
    const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.info.out_color_space = cmyk ? JCS_CMYK : s.info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&s.info);
    return true;
}

bool readRows(JpegSource& s, DecodedBitmap& bitmap)
{
    if (setjmp(s.jump)) return false;
    while (s.info.output_scanline < s.info.output_height)
    {
        JSAMPROW row = bitmap.row(0, int(s.info.output_scanline));
        jpeg_read_scanlines(&s.info, &row, 1);
    }
    jpeg_finish_decompress(&s.info);
    return true;
}

std::vector<uint8_t> exifBlock(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return std::vector<uint8_t>(m->data, m->data + m->data_length);
    return {};
}

} // namespace

std::optional<DecodedBitmap> decodeJpeg(const uint8_t* bytes, size_t size)
{
    JpegSource source{};
    source.info.err = jpeg_std_error(&source.error);
    source.error.error_exit = onError;
    source.error.output_message = onMessage;

    DecodedBitmap bitmap;
    bool decoded = create(source) && readHeader(source, bytes, size);
    if (decoded)
    {
        bitmap.width = int(source.info.output_width);
        bitmap.height = int(source.info.output_height);
        bitmap.samplesPerPixel = source.info.output_components;
        bitmap.bitsPerSample = 8;
        bitmap.colors = source.info.out_color_space == JCS_CMYK        ? DecodedBitmap::Colors::CMYK
                        : source.info.out_color_space == JCS_GRAYSCALE ? DecodedBitmap::Colors::White
                                                                       : DecodedBitmap::Colors::RGB;
        // Saved markers go with the image's memory when decompression finishes.
        bitmap.exifBlock = exifBlock(source.info);
        decoded = bitmap.allocate() && readRows(source, bitmap);
    }
    if (decoded)
    {
        // Adobe's CMYK files store the inks inverted.
        if (bitmap.colors == DecodedBitmap::Colors::CMYK && source.info.saw_Adobe_marker)
            for (uint8_t& sample : bitmap.samples) sample = uint8_t(255 - sample);
    }
    jpeg_destroy_decompress(&source.info);
    if (!decoded) return std::nullopt;
    return bitmap;
}
