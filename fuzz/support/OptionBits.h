#ifndef ZOL_FUZZ_OPTIONBITS_H
#define ZOL_FUZZ_OPTIONBITS_H

#include <cstddef>
#include <cstdint>

namespace ZolFuzz {

// The leading bytes of an input that choose how it is read (plug-in options,
// request); the bytes after them are the file. Bits are taken lowest first.
class OptionBits
{
  public:
    // False when the input is shorter than `count` bytes.
    bool split(const uint8_t*& data, size_t& size, size_t count)
    {
        if (size < count || count > sizeof m_bits) return false;
        m_bits = 0;
        for (size_t i = 0; i < count; ++i) m_bits |= uint64_t(data[i]) << (8 * i);
        data += count;
        size -= count;
        return true;
    }

    unsigned take(int bits)
    {
        const unsigned value = unsigned(m_bits & ((uint64_t(1) << bits) - 1));
        m_bits >>= bits;
        return value;
    }

    bool flag() { return take(1) != 0; }

  private:
    uint64_t m_bits = 0;
};

} // namespace ZolFuzz

#endif
