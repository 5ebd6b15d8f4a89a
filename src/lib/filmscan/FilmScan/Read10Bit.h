#ifndef FILMSCAN_READ10BIT_H
#define FILMSCAN_READ10BIT_H

#include <FilmScan/StorageFormat.h>
#include <ZolFB/FrameBuffer.h>
#include <cstddef>
#include <string>

// 10-bit film-scan pixel data, three samples to a 32-bit word (bits 31-22,
// 21-12 and 11-2; `swap` reverses each word's bytes first), into frame buffers
// of a chosen layout. Unless a function says otherwise one word is one pixel
// (red, green, blue) and rows follow each other without padding.
//
// `bytes` is the number of bytes available from `data`; 0 means no limit, so
// callers whose data size comes from a file must never pass 0. Rows (or, for
// packed RGBA and 4:2:2 data, words) beyond it are not converted and keep the
// freshly reshaped buffer's content. Buffers end in orientation 1.
namespace ZolFB {
namespace Read10Bit {

// How the rows of packed RGBA data (four samples per pixel, three to a word)
// lie in the data, decided from the byte count.
enum class RGBALayout
{
    Standard,  // each row padded to whole words
    Truncated, // each row cut to whole words, its last samples missing
    RunOn      // samples run on from row to row without padding
};
RGBALayout rgbaLayout(int width, int height, size_t bytes);
// The bytes a complete image of that layout occupies.
size_t rgbaLayoutBytes(RGBALayout layout, int width, int height);

// Three interleaved 8-bit channels.
void readRGB8(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
              size_t bytes, bool swap);
// Four interleaved 8-bit channels: with `rgba` the data is packed RGBA (see
// rgbaLayout; the truncated and run-on layouts print two INFO lines naming
// `file`), otherwise one word per pixel with alpha 255.
void readRGBA8(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool rgba, bool swap);
// Three 8-bit planes "R", "G", "B".
void readRGB8_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                     int height, size_t bytes, bool swap);
// Three interleaved 16-bit channels.
void readRGB16(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
               size_t bytes, bool swap);
// Four interleaved 16-bit channels, as readRGBA8 (alpha 65535 without `rgba`).
void readRGBA16(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
                size_t bytes, bool rgba, bool swap);
// Three 16-bit planes "R", "G", "B".
void readRGB16_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                      int height, size_t bytes, bool swap);
// One channel of data type 7 holding the words as the file has them (bytes
// reversed in place with `swap`). With `share` the buffer uses `data` itself
// and frees `block`; otherwise at most `bytes` bytes are copied.
void readRGB10_A2(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
                  size_t bytes, bool swap, bool share, unsigned char* block);
// One channel of data type 8: red in bits 9-0, green 19-10, blue 29-20.
void readA2_BGR10(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width, int height,
                  size_t bytes, bool swap);
// 4:2:2 video data (a Cb Y Cr Y sample stream) into 8-bit planes "Y", "U",
// "V", U and V at half width, each row starting on a word boundary.
void readYCrYCb8_422_PLANAR(const std::string& file, const unsigned char* data, FrameBuffer& fb, int width,
                            int height, size_t bytes, bool swap);
// One word per pixel into the layout `format` names, by the reader of that
// name (alpha full in the RGBA layouts; `share` and `block` as readRGB10_A2);
// a value outside the enumeration reads as RGB8.
void readPixelWords(StorageFormat format, const std::string& file, const unsigned char* data, FrameBuffer& fb,
                    int width, int height, size_t bytes, bool swap, bool share, unsigned char* block);
// Reshapes `fb` as three planes "R", "G", "B" of `type`.
void planarConfig(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type);

} // namespace Read10Bit
} // namespace ZolFB

#endif
