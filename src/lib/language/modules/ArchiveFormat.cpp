/*
 * Writes and reads the archive's basic items: integers with the low byte first, whatever the
 * machine's own order, and text ended by a zero byte. Reads check the bytes left before moving on,
 * and a short source raises an archive read failure.
 */
#include "modules/ArchiveFormat.h"

#include "exec/Exception.h"

#include <cstring>

namespace Qz {
namespace Archive {

void ByteSink::u16(uint16_t value)
{
    // 0x1234 is written as 0x34, then 0x12; the wider writers split into halves the same way.
    u8(uint8_t(value));
    u8(uint8_t(value >> 8));
}

void ByteSink::u32(uint32_t value)
{
    u16(uint16_t(value));
    u16(uint16_t(value >> 16));
}

void ByteSink::u64(uint64_t value)
{
    u32(uint32_t(value));
    u32(uint32_t(value >> 32));
}

void ByteSink::text(const char* text, size_t n)
{
    // The text must hold no zero byte, as reading stops at the first one.
    m_bytes.append(text, n);
    u8(0);
}

const unsigned char* ByteSource::need(size_t n)
{
    // Comparing with what is left, rather than adding to the position, cannot overflow on a huge
    // n.
    if (n > left()) throw ArchiveReadFailureException(nullptr);
    const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_at);
    m_at += n;
    return p;
}

uint8_t ByteSource::u8() { return *need(1); }

uint8_t ByteSource::peek() const
{
    if (left() == 0) throw ArchiveReadFailureException(nullptr);
    return static_cast<uint8_t>(m_data[m_at]);
}

uint16_t ByteSource::u16()
{
    const unsigned char* p = need(2);
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ByteSource::u32()
{
    const unsigned char* p = need(4);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t ByteSource::u64()
{
    // The low half is read in its own statement because the operands of | have no fixed evaluation
    // order.
    const uint64_t low = u32();
    return low | uint64_t(u32()) << 32;
}

void ByteSource::bytes(void* out, size_t n) { std::memcpy(out, need(n), n); }

std::string ByteSource::text()
{
    const void* end = std::memchr(m_data + m_at, 0, left());
    if (!end) throw ArchiveReadFailureException(nullptr);
    const size_t n = size_t(static_cast<const char*>(end) - (m_data + m_at));
    std::string result(m_data + m_at, n);
    m_at += n + 1;
    return result;
}

uint64_t ByteSource::count(uint64_t value, size_t minimumItemBytes) const
{
    // Dividing avoids an overflowing product: with 20 bytes left and items of at least 8, a count
    // of 2 passes and 3 is refused. A minimum of 0 skips the check.
    if (minimumItemBytes && value > left() / minimumItemBytes) throw ArchiveReadFailureException(nullptr);
    return value;
}

} // namespace Archive
} // namespace Qz
