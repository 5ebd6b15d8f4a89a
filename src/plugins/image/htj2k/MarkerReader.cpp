/*
 * Reads byte runs and big-endian numbers for the marker walk, all through read(), so a short read
 * anywhere sets the ended flag.
 */
#include "MarkerReader.h"

namespace ZolFB {
namespace HTJ2K {

MarkerReader::MarkerReader(ojph::infile_base& input, ojph::si64 from) : m_input(input), m_restore(input.tell())
{
    m_input.seek(from, ojph::infile_base::OJPH_SEEK_SET);
}

MarkerReader::~MarkerReader() { m_input.seek(m_restore, ojph::infile_base::OJPH_SEEK_SET); }

bool MarkerReader::read(ojph::ui8* bytes, size_t count)
{
    if (m_input.read(bytes, count) == count) return true;
    m_ended = true;
    return false;
}

bool MarkerReader::read16(ojph::ui16& value)
{
    ojph::ui8 bytes[2];
    if (!read(bytes, 2)) return false;
    // The high byte comes first: 0xFF then 0x4F gives 0xFF4F.
    value = ojph::ui16(bytes[0] << 8 | bytes[1]);
    return true;
}

bool MarkerReader::read32(ojph::ui32& value)
{
    ojph::ui16 high = 0;
    ojph::ui16 low = 0;
    // `value` is written only when both halves were read.
    if (!read16(high) || !read16(low)) return false;
    value = ojph::ui32(high) << 16 | low;
    return true;
}

bool MarkerReader::skip(size_t count)
{
    // A count of 10000 goes as 4096, 4096 and 1808 bytes, into a buffer nobody looks at.
    ojph::ui8 scratch[4096];
    while (count > 0)
    {
        const size_t chunk = count < sizeof(scratch) ? count : sizeof(scratch);
        if (!read(scratch, chunk)) return false;
        count -= chunk;
    }
    return true;
}

} // namespace HTJ2K
} // namespace ZolFB
