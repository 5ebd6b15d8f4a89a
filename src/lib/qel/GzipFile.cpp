#include "GzipFile.h"

#include <utility>

namespace Qel {

GzipFile::GzipFile(GzipFile&& other) noexcept : m_file(std::exchange(other.m_file, nullptr)) {}

GzipFile& GzipFile::operator=(GzipFile&& other) noexcept
{
    if (this != &other)
    {
        close();
        m_file = std::exchange(other.m_file, nullptr);
    }
    return *this;
}

bool GzipFile::close()
{
    if (!m_file) return true;
    return gzclose(std::exchange(m_file, nullptr)) == Z_OK;
}

} // namespace Qel
