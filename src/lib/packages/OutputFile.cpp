#include "OutputFile.h"

#include "ZolQtCoreUtil/UTF8.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Xq {

using ZolQtCoreUtil::UTF8::qconvert;

OutputFile::OutputFile(const QString& destination) : m_destination(destination)
{
    const QFileInfo info(destination);
    m_temporary = qconvert(info.absolutePath()) + "/.xqpart-XXXXXX";
    m_fd = ::mkstemp(m_temporary.data());
    if (m_fd < 0) m_temporary.clear();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_destination(std::move(other.m_destination)), m_temporary(std::move(other.m_temporary)), m_fd(other.m_fd),
      m_committed(other.m_committed)
{
    other.m_fd = -1;
    other.m_temporary.clear();
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed && !m_temporary.empty()) ::unlink(m_temporary.c_str());
}

bool OutputFile::write(const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(m_fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool OutputFile::close()
{
    if (m_fd < 0) return false;
    // Files from an archive are ordinary readable files, as if copied.
    const bool ok = ::fchmod(m_fd, 0644) == 0 && ::close(m_fd) == 0;
    m_fd = -1;
    return ok;
}

bool OutputFile::commit()
{
    if (m_fd >= 0 || m_temporary.empty()) return false;
    m_committed = ::rename(m_temporary.c_str(), qconvert(m_destination).c_str()) == 0;
    return m_committed;
}

} // namespace Xq
