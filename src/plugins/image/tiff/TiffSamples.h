#ifndef TIFF_TIFFSAMPLES_H
#define TIFF_TIFFSAMPLES_H

#include <ZolFB/FrameBuffer.h>

#include <cstddef>
#include <cstdint>

namespace ZolFB {
namespace Tiff {

// The buffer's data type for samples of `bits` bits and TIFF sample format
// `format` (1 unsigned, 2 signed, 3 IEEE): 1 bit gives 8-bit; signed 8 and 16
// bits give float, as do 32 bits other than unsigned; 16-bit IEEE samples are
// half. UNSET for a depth the reader does not take.
FrameBuffer::DataType bufferType(int bits, int format);

// How the samples of a file row become buffer samples: copied as they are,
// signed integers scaled to float (8 bits / 127, 16 bits / 32767, 32 bits
// times 2^-31), or single bits expanded to 0 and 255 (inverted when 0 is
// white).
class SampleConverter
{
  public:
    SampleConverter(int bits, int format, bool zeroIsWhite);

    FrameBuffer::DataType bufferType() const { return m_type; }
    // Bytes of one buffer sample.
    size_t bufferSampleBytes() const { return FrameBuffer::bytesPerChannel(m_type); }
    // True when a file row is already the buffer's row (unsigned, IEEE or
    // other samples kept as they are, of a whole number of bytes).
    bool copies() const { return m_kind == Kind::Copy; }

    // Writes `count` samples of the file row `row`, sample first + i * step
    // (i < count), to `out`, every `outStep`-th buffer sample.
    void convert(const unsigned char* row, size_t first, size_t step, size_t count, unsigned char* out,
                 size_t outStep) const;

  private:
    enum class Kind
    {
        Copy,
        Signed8,
        Signed16,
        Signed32,
        Bit
    };

    Kind m_kind;
    FrameBuffer::DataType m_type;
    size_t m_fileBytes;
    bool m_zeroIsWhite;
};

} // namespace Tiff
} // namespace ZolFB

#endif
