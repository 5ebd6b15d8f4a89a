#include "ByteSource.h"

#include <algorithm>
#include <cstring>

namespace Qel {

MemorySource::MemorySource(const void* data, size_t size) : m_data(static_cast<const char*>(data)), m_size(size)
{
    m_limit = size;
    m_holdsLimit = true;
}

bool MemorySource::read(void* buffer, size_t n)
{
    const size_t available = std::min(n, m_size - m_position);
    // A reader that owns the block may take values where they lie, or move
    // them within the block: the destination may be, or overlap, the source.
    if (buffer != m_data + m_position) std::memmove(buffer, m_data + m_position, available);
    m_position += available;
    return available == n;
}

bool MemorySource::get(char& c)
{
    if (m_position >= m_size)
    {
        c = 0;
        return false;
    }
    c = m_data[m_position++];
    return true;
}

void MemorySource::seekTo(std::int64_t position)
{
    m_position = size_t(std::min<std::uint64_t>(std::uint64_t(std::max<std::int64_t>(position, 0)), m_size));
}

bool MemorySource::skip(std::uint64_t n)
{
    m_position = size_t(std::min<std::uint64_t>(m_position + n, m_size));
    return true;
}

} // namespace Qel
