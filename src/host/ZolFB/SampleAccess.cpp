/*
 * Reads and writes single samples of a plane as doubles, with one switch case per storage type.
 * readSample and writeSample mirror each other: both fetch the row, work out a channel index and
 * branch on the data type, and both take their bit and byte positions from packedShift and
 * pairOffset, so the two directions cannot drift apart. newPlaneLike builds a destination plane,
 * with its channel names taken from unpackedNames.
 */
#include "SampleAccess.h"
#include <ZolExc/Throw.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ZolFB {
namespace detail {

namespace {

// Copying the bytes works at any address, aligned or not, and avoids reading the row through a
// pointer of another type.
template <typename T>
T load(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <typename T>
void store(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

double clamp01(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Rounds to nearest instead of truncating, so an integer sample that is read and written back
// keeps its value: 128 / 255.0 * 255.0 may land a hair below 128 and still gives 128. The long
// long from llround has room for 4294967295.
uint32_t toInteger(double v, double maximum)
{
    return uint32_t(std::llround(clamp01(v) * maximum));
}

// Bit position of a field of the 10-bit packed words.
int packedShift(FrameBuffer::DataType type, int channel)
{
    static const int r10g10b10x2[4] = {22, 12, 2, 0};
    static const int x2b10g10r10[4] = {0, 10, 20, 30};
    return (type == FrameBuffer::PACKED_R10_G10_B10_X2 ? r10g10b10x2 : x2b10g10r10)[channel];
}

// Byte offset, in a pixel pair of the 4:2:2 types, of Y (of pixel x), Cb or Cr.
int pairOffset(FrameBuffer::DataType type, int x, int channel)
{
    // With Cb first, a pair is Cb Y0 Cr Y1: pixel 3 is the second of its pair, so its Y is at 1 +
    // 2 = 3, while its Cb at 0 is the one pixel 2 uses too.
    const bool cbFirst = type == FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8;
    if (channel == 0) return cbFirst ? 1 + 2 * (x & 1) : 2 * (x & 1);
    if (channel == 1) return cbFirst ? 0 : 1;
    return cbFirst ? 2 : 3;
}

} // namespace

bool isPacked(FrameBuffer::DataType type)
{
    // A range test, which relies on the packed types being consecutive in the DataType enum.
    return type >= FrameBuffer::PACKED_R10_G10_B10_X2 && type <= FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8;
}

bool isFloat(FrameBuffer::DataType type)
{
    return type == FrameBuffer::HALF || type == FrameBuffer::FLOAT || type == FrameBuffer::DOUBLE;
}

double readSample(const FrameBuffer& plane, int x, int y, int channel)
{
    const unsigned char* row = plane.scanline<unsigned char>(y);
    const size_t bpc = plane.bytesPerChannel();
    // Counts interleaved samples from the start of the row: with 3 channels, channel 1 of pixel 2
    // is sample 7. The BIT case uses it as a bit number; the packed cases ignore it and step by
    // word or pixel pair.
    const size_t index = size_t(x) * size_t(plane.numChannels()) + size_t(channel);
    switch (plane.dataType())
    {
    // The first sample is the highest bit of a byte: index 10 reads byte 1, shifted down by 7 - 2
    // = 5.
    case FrameBuffer::BIT: return (row[index / 8] >> (7 - index % 8)) & 1;
    case FrameBuffer::UCHAR: return row[index] / 255.0;
    case FrameBuffer::USHORT: return load<uint16_t>(row + index * bpc) / 65535.0;
    case FrameBuffer::UINT: return load<uint32_t>(row + index * bpc) / 4294967295.0;
    case FrameBuffer::HALF: return float(half(half::FromBits, load<uint16_t>(row + index * bpc)));
    case FrameBuffer::FLOAT: return load<float>(row + index * bpc);
    case FrameBuffer::DOUBLE: return load<double>(row + index * bpc);
    case FrameBuffer::PACKED_R10_G10_B10_X2:
    case FrameBuffer::PACKED_X2_B10_G10_R10:
    {
        const uint32_t word = load<uint32_t>(row + size_t(x) * 4);
        const int shift = packedShift(plane.dataType(), channel);
        return channel == 3 ? ((word >> shift) & 3) / 3.0 : ((word >> shift) & 1023) / 1023.0;
    }
    case FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8:
    case FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8:
        return row[size_t(x / 2) * 4 + size_t(pairOffset(plane.dataType(), x, channel))] / 255.0;
    default: return 0.0;
    }
}

void writeSample(FrameBuffer& plane, int x, int y, int channel, double value)
{
    unsigned char* row = plane.scanline<unsigned char>(y);
    const size_t bpc = plane.bytesPerChannel();
    const size_t index = size_t(x) * size_t(plane.numChannels()) + size_t(channel);
    switch (plane.dataType())
    {
    case FrameBuffer::BIT:
    {
        const unsigned char mask = (unsigned char)(0x80 >> (index % 8));
        // One bit cannot hold a fraction, so 0.5 is the threshold. Only the masked bit changes;
        // the other seven samples in the byte stay.
        if (value >= 0.5)
            row[index / 8] |= mask;
        else
            row[index / 8] &= (unsigned char)~mask;
        break;
    }
    case FrameBuffer::UCHAR: row[index] = (unsigned char)toInteger(value, 255.0); break;
    case FrameBuffer::USHORT: store<uint16_t>(row + index * bpc, uint16_t(toInteger(value, 65535.0))); break;
    case FrameBuffer::UINT: store<uint32_t>(row + index * bpc, toInteger(value, 4294967295.0)); break;
    case FrameBuffer::HALF: store<uint16_t>(row + index * bpc, half(float(value)).bits()); break;
    case FrameBuffer::FLOAT: store<float>(row + index * bpc, float(value)); break;
    case FrameBuffer::DOUBLE: store<double>(row + index * bpc, value); break;
    case FrameBuffer::PACKED_R10_G10_B10_X2:
    case FrameBuffer::PACKED_X2_B10_G10_R10:
    {
        unsigned char* p = row + size_t(x) * 4;
        const int shift = packedShift(plane.dataType(), channel);
        const uint32_t maximum = channel == 3 ? 3 : 1023;
        // The field is cleared before the new bits are ORed in, otherwise old ones would remain
        // set. The word's other fields are kept, so a pixel is complete only after all its
        // channels have been written.
        uint32_t word = load<uint32_t>(p) & ~(maximum << shift);
        store<uint32_t>(p, word | (toInteger(value, double(maximum)) << shift));
        break;
    }
    case FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8:
    case FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8:
        // A chroma value written through either pixel of a pair holds for both, and the last write
        // stays.
        row[size_t(x / 2) * 4 + size_t(pairOffset(plane.dataType(), x, channel))] =
            (unsigned char)toInteger(value, 255.0);
        break;
    default: break;
    }
}

FrameBuffer::StringVector unpackedNames(const FrameBuffer& plane)
{
    if (plane.dataType() == FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8 || plane.dataType() == FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8)
        return {"Y", "U", "V"};
    return plane.channelNames();
}

FrameBuffer* newPlaneLike(const FrameBuffer& plane, FrameBuffer::DataType type, int width, int height)
{
    const FrameBuffer::StringVector names = unpackedNames(plane);
    FrameBuffer* result = new FrameBuffer;
    try
    {
        result->restructure(width, height, 0, int(names.size()), type, nullptr, &names, plane.orientation());
        result->copyMetaFrom(plane);
        if (plane.dataType() == FrameBuffer::PACKED_Cb8_Y8_Cr8_Y8 ||
            plane.dataType() == FrameBuffer::PACKED_Y8_Cb8_Y8_Cr8)
            result->setYUV(true);
    }
    catch (...)
    {
        // The plane belongs to this function until it is returned, so it is deleted when
        // restructure or copyMetaFrom throws; after that the caller owns it.
        delete result;
        throw;
    }
    return result;
}

void requireBuffer(const FrameBuffer* fb, const char* what)
{
    if (!fb) ZolExc::throwWith<Exception>(what, ": no frame buffer given");
}

} // namespace detail
} // namespace ZolFB
