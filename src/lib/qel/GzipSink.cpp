#include "ByteSink.h"

#include <algorithm>

namespace Qel {

namespace {

constexpr size_t GZ_MAX_WRITE = 1 << 30;

} // namespace

bool GzipSink::write(const void* bytes, size_t n)
{
    const auto* data = static_cast<const char*>(bytes);
    for (size_t done = 0; done < n;)
    {
        const unsigned chunk = unsigned(std::min(n - done, GZ_MAX_WRITE));
        if (gzwrite(m_file.get(), data + done, chunk) != int(chunk)) return false;
        done += chunk;
    }
    return true;
}

} // namespace Qel
