/*
 * Serves libtiff's file callbacks from memory, with one position shared by reading, writing and
 * seeking. The object itself is the handle given to libtiff, so it must outlive the TIFF, which
 * its destructor closes. The caller keeps ownership of the bytes or vector.
 */
#include "TiffMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// Returning 1 marks the message as handled, so libtiff does not pass it on to its global handler.
int dropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

} // namespace

TiffMemory::~TiffMemory()
{
    if (m_tiff) TIFFClose(m_tiff);
}

TIFF* TiffMemory::open()
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, dropMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropMessage, nullptr);
    m_tiff = TIFFClientOpenExt("memory", m_out ? "w" : "rm", this, read, write, seek, close, size, nullptr, nullptr,
                               options);
    TIFFOpenOptionsFree(options);
    return m_tiff;
}

tmsize_t TiffMemory::read(thandle_t handle, void* buffer, tmsize_t count)
{
    TiffMemory& m = *static_cast<TiffMemory*>(handle);
    if (m.m_out || count < 0 || m.m_position >= m.m_size) return 0;
    const size_t n = std::min(size_t(count), m.m_size - m.m_position);
    std::memcpy(buffer, m.m_bytes + m.m_position, n);
    m.m_position += n;
    return tmsize_t(n);
}

tmsize_t TiffMemory::write(thandle_t handle, void* buffer, tmsize_t count)
{
    TiffMemory& m = *static_cast<TiffMemory*>(handle);
    if (!m.m_out || count < 0) return -1;
    // Writing after a seek past the end fills the gap with zeros; rewriting earlier bytes leaves
    // the size alone.
    if (m.m_position + size_t(count) > m.m_out->size()) m.m_out->resize(m.m_position + size_t(count));
    std::memcpy(m.m_out->data() + m.m_position, buffer, size_t(count));
    m.m_position += size_t(count);
    return count;
}

toff_t TiffMemory::seek(thandle_t handle, toff_t offset, int whence)
{
    TiffMemory& m = *static_cast<TiffMemory*>(handle);
    uint64_t target = offset;
    if (whence != SEEK_SET)
    {
        const uint64_t base = whence == SEEK_CUR ? m.m_position : m.length();
        const int64_t delta = static_cast<int64_t>(offset);
        // Adding 1 before negating avoids overflow for the smallest int64_t. From base 10, -10
        // gives 0 and -11 is refused.
        if (delta < 0 && uint64_t(-(delta + 1)) >= base) return toff_t(-1);
        target = base + uint64_t(delta);
    }
    // Positions past what a size_t holds are refused.
    if (target > uint64_t(SIZE_MAX / 2)) return toff_t(-1);
    m.m_position = size_t(target);
    return target;
}

int TiffMemory::close(thandle_t) { return 0; }

toff_t TiffMemory::size(thandle_t handle) { return static_cast<TiffMemory*>(handle)->length(); }
