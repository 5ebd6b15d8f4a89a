/*
 * Converts samples of a TIFF row to the buffer's sample type. The constructor picks one conversion
 * kind and one buffer type from depth and format, and convert runs the loop for that kind.
 * Positions and steps count samples, not bytes, so one call can take a whole row or pull out a
 * single channel.
 */
#include "TiffSamples.h"

#include <cstring>

namespace ZolFB {
namespace Tiff {

namespace {

enum SampleFormat
{
    Unsigned = 1,
    Signed = 2,
    IEEE = 3
};

// Goes through memcpy because a byte pointer into a row need not be aligned for T.
template <typename T> T load(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

void store(unsigned char* p, float value) { std::memcpy(p, &value, sizeof value); }

// Samples of N bytes, every `step`-th from `first`, to every `outStep`-th place.
template <size_t N>
void copySamples(const unsigned char* row, size_t first, size_t step, size_t count, unsigned char* out, size_t outStep)
{
    // For green in 16-bit RGB (N 2, first 1, step 3) the reads start at bytes 2, 8 and 14; with
    // outStep 1 they land at 0, 2 and 4.
    const unsigned char* in = row + first * N;
    for (size_t i = 0; i < count; ++i) std::memcpy(out + i * outStep * N, in + i * step * N, N);
}

} // namespace

FrameBuffer::DataType bufferType(int bits, int format)
{
    switch (bits)
    {
    case 1: return FrameBuffer::UCHAR;
    case 8: return format == Signed ? FrameBuffer::FLOAT : FrameBuffer::UCHAR;
    case 16: return format == Signed ? FrameBuffer::FLOAT : format == IEEE ? FrameBuffer::HALF : FrameBuffer::USHORT;
    case 32: return format == Unsigned ? FrameBuffer::UINT : FrameBuffer::FLOAT;
    default: return FrameBuffer::UNSET;
    }
}

SampleConverter::SampleConverter(int bits, int format, bool zeroIsWhite)
    : m_kind(Kind::Copy), m_type(Tiff::bufferType(bits, format)), m_fileBytes(size_t(bits) / 8),
      m_zeroIsWhite(zeroIsWhite)
{
    // A depth without a buffer type still gets a kind here, so bufferType() must be checked for
    // UNSET before convert is used.
    if (bits == 1) m_kind = Kind::Bit;
    else if (format == Signed) m_kind = bits == 8 ? Kind::Signed8 : bits == 16 ? Kind::Signed16 : Kind::Signed32;
}

void SampleConverter::convert(const unsigned char* row, size_t first, size_t step, size_t count, unsigned char* out,
                              size_t outStep) const
{
    const size_t outBytes = bufferSampleBytes(), outStride = outStep * outBytes;
    switch (m_kind)
    {
    case Kind::Copy:
        if (step == 1 && outStep == 1)
        {
            std::memcpy(out, row + first * m_fileBytes, count * m_fileBytes);
            return;
        }
        switch (m_fileBytes)
        {
        case 1: copySamples<1>(row, first, step, count, out, outStep); return;
        case 2: copySamples<2>(row, first, step, count, out, outStep); return;
        default: copySamples<4>(row, first, step, count, out, outStep); return;
        }
    case Kind::Signed8:
        // 127 gives 1.0, and -128 gives about -1.008, as nothing is clamped.
        for (size_t i = 0; i < count; ++i) store(out + i * outStride, float(int8_t(row[first + i * step])) / 127.0f);
        return;
    case Kind::Signed16:
        for (size_t i = 0; i < count; ++i)
            store(out + i * outStride, float(load<int16_t>(row + (first + i * step) * 2)) / 32767.0f);
        return;
    case Kind::Signed32:
        // Scaled in double, since float cannot hold every 32-bit integer; -2^31 gives exactly -1.
        for (size_t i = 0; i < count; ++i)
            store(out + i * outStride, float(double(load<int32_t>(row + (first + i * step) * 4)) * (1.0 / 2147483648.0)));
        return;
    case Kind::Bit:
        for (size_t i = 0; i < count; ++i)
        {
            // The leftmost pixel is the highest bit: k = 10 is byte 1, shifted right by 5.
            const size_t k = first + i * step;
            const bool set = (row[k >> 3] >> (7 - (k & 7))) & 1;
            out[i * outStride] = set != m_zeroIsWhite ? 255 : 0;
        }
        return;
    }
}

} // namespace Tiff
} // namespace ZolFB
