// PNG through libpng, from memory. libpng leaves a failed call with longjmp:
// the functions that hold a setjmp below make only libpng calls and hold
// nothing with a destructor.
#include "DecodedBitmap.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

// The state of one decoding: the input with its read position, the place errors jump to and
// libpng's handles. libpng keeps its address for both errors and reading, so it must stay in place
// until the read struct is destroyed.
struct PngSource
{
    const uint8_t* bytes;
    size_t size;
    size_t offset;
    std::jmp_buf jump;
    png_structp png;
    png_infop info;
};

// libpng does not expect its error handler to return. The jump goes to the latest setjmp, whose
// function must still be running, so calls that can fail belong inside readHeader or readRows.
[[noreturn]] void onError(png_structp png, png_const_charp)
{
    std::longjmp(static_cast<PngSource*>(png_get_error_ptr(png))->jump, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // offset never passes size, so the subtraction cannot wrap, whereas offset + count could.
    // png_error does not return, and the copy is skipped.
    if (count > source->size - source->offset) png_error(png, "the data ends early");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

// The header, then the transformations: palettes to RGB, grey below 8 bits
// to 8, transparency to alpha, 16-bit samples in the machine's order.
bool readHeader(PngSource& s, DecodedBitmap& shape, int& passes)
{
    // setjmp gives 0 when first called and 1 when an error jumps back here.
    if (setjmp(s.jump)) return false;
    png_set_read_fn(s.png, &s, readBytes);
    png_read_info(s.png, s.info);
    const int colorType = png_get_color_type(s.png, s.info);
    const int depth = png_get_bit_depth(s.png, s.info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_swap(s.png);
    // Gives 7 passes for an interlaced image and 1 for any other.
    passes = png_set_interlace_handling(s.png);
    // From here the getters describe the transformed rows: a palette image with transparency
    // reports 4 channels of 8 bits.
    png_read_update_info(s.png, s.info);
    shape.width = int(png_get_image_width(s.png, s.info));
    shape.height = int(png_get_image_height(s.png, s.info));
    shape.samplesPerPixel = png_get_channels(s.png, s.info);
    shape.bitsPerSample = png_get_bit_depth(s.png, s.info);
    shape.colors = shape.samplesPerPixel <= 2 ? DecodedBitmap::Colors::White : DecodedBitmap::Colors::RGB;
    return true;
}

bool readRows(PngSource& s, png_bytepp rows, int height, int passes)
{
    if (setjmp(s.jump)) return false;
    // Later passes fill in pixels between those of earlier ones, so all passes must get the same
    // rows with their contents kept.
    for (int pass = 0; pass < passes; ++pass) png_read_rows(s.png, rows, nullptr, png_uint_32(height));
    // Reads on to the end of the file, so data cut off after the last row still counts as a
    // failure.
    png_read_end(s.png, nullptr);
    return true;
}

} // namespace

std::optional<DecodedBitmap> decodePng(const uint8_t* bytes, size_t size)
{
    PngSource source{bytes, size, 0, {}, nullptr, nullptr};
    source.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    if (!source.png) return std::nullopt;
    source.info = png_create_info_struct(source.png);
    DecodedBitmap bitmap;
    int passes = 1;
    // The order matters: the header gives the shape that allocate needs, and the last test makes
    // sure a libpng row fits into a bitmap row before anything is written.
    bool decoded = source.info && readHeader(source, bitmap, passes) && bitmap.allocate() &&
                   png_get_rowbytes(source.png, source.info) <= bitmap.bytesPerRow;
    if (decoded)
    {
        // Built here and not in readRows, where a jump would skip the vector's destructor.
        std::vector<png_bytep> rows(size_t(bitmap.height));
        for (int y = 0; y < bitmap.height; ++y) rows[size_t(y)] = bitmap.row(0, y);
        decoded = readRows(source, rows.data(), bitmap.height, passes);
    }
    // Success and failure both pass here once the read struct exists, so the handles are freed in
    // one place.
    png_destroy_read_struct(&source.png, source.info ? &source.info : nullptr, nullptr);
    if (!decoded) return std::nullopt;
    return bitmap;
}
