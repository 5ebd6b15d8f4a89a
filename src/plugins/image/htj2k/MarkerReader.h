#ifndef ZOL_HTJ2K_MARKERREADER_H
#define ZOL_HTJ2K_MARKERREADER_H

#include <HTJ2K/OpenJPH.h>

#include <cstddef>

namespace ZolFB {
namespace HTJ2K {

// Walks a code stream's markers straight from an OpenJPH input, for what
// OpenJPH does not tell: every read is bounded by the input's end (skipping
// reads rather than seeks). Starts at `from`; the input's position before
// construction is restored on destruction.
class MarkerReader
{
  public:
    static constexpr ojph::ui16 startOfCodeStream = 0xFF4F;
    static constexpr ojph::ui16 startOfTilePart = 0xFF90;
    static constexpr ojph::ui16 endOfCodeStream = 0xFFD9;

    MarkerReader(ojph::infile_base& input, ojph::si64 from);
    ~MarkerReader();
    MarkerReader(const MarkerReader&) = delete;
    MarkerReader& operator=(const MarkerReader&) = delete;

    // Each false when the input ends first.
    bool read(ojph::ui8* bytes, size_t count);
    // Some read found the input's end.
    bool ended() const { return m_ended; }
    bool read16(ojph::ui16& value);
    bool read32(ojph::ui32& value);
    bool skip(size_t count);

    // Reads SOC and the main header's marker segments, handing each one's
    // marker and body length to `segment(marker, length)`, which reads or
    // skips exactly that many bytes and returns false to stop. True when the
    // walk reached the first SOT marker (read, its segment not).
    template <typename Segment>
    bool walkMainHeader(Segment segment)
    {
        ojph::ui16 marker = 0;
        if (!read16(marker) || marker != startOfCodeStream) return false;
        while (read16(marker) && (marker >> 8) == 0xFF && marker != endOfCodeStream)
        {
            if (marker == startOfTilePart) return true;
            ojph::ui16 length = 0;
            if (!read16(length) || length < 2 || !segment(marker, size_t(length - 2u))) return false;
        }
        return false;
    }

  private:
    ojph::infile_base& m_input;
    ojph::si64 m_restore;
    bool m_ended = false;
};

} // namespace HTJ2K
} // namespace ZolFB

#endif
