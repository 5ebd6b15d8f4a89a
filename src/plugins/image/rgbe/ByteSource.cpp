/*
 * Serves bytes from a block buffer that is refilled from the file whenever it has been used up.
 */
#include "ByteSource.h"

#include <algorithm>
#include <cstring>

namespace ZolFB {
namespace RGBE {

bool ByteSource::read(unsigned char* out, size_t count)
{
    // Requests may span several refills; on a false return, the bytes copied so far remain in out.
    while (count > 0)
    {
        if (m_at == m_end && !refill()) return false;
        const size_t n = std::min(count, m_end - m_at);
        std::memcpy(out, m_buffer.data() + m_at, n);
        m_at += n;
        out += n;
        count -= n;
    }
    return true;
}

bool ByteSource::refill()
{
    m_at = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    return m_end > 0;
}

} // namespace RGBE
} // namespace ZolFB
