/*
 * Wraps a C stream whose file survives only a successful commit(). The first failure is kept in
 * m_error, which makes good() false, so later writes and the commit refuse to run. The destructor
 * and a failed commit both end in discard(), which closes and removes.
 */
#include "FilmScan/CheckedOutputFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ZolFB {
namespace FilmScan {

CheckedOutputFile::CheckedOutputFile(const std::string& path) : m_path(path)
{
    m_file = std::fopen(path.c_str(), "wb");
    m_opened = m_file != nullptr;
    if (!m_opened) m_error = errno ? errno : EIO;
}

CheckedOutputFile::~CheckedOutputFile()
{
    if (!m_committed) discard();
}

bool CheckedOutputFile::write(const void* data, size_t count)
{
    if (!good()) return false;
    if (count == 0) return true;
    errno = 0;
    if (std::fwrite(data, 1, count, m_file) != count)
    {
        m_error = errno ? errno : EIO;
        return false;
    }
    return true;
}

bool CheckedOutputFile::commit()
{
    if (!good()) return false;
    errno = 0;
    const bool flushed = std::fflush(m_file) == 0;
    // Saved because fclose may overwrite errno.
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(m_file) == 0;
    // fclose releases the stream even when it fails, so discard() must not close it again.
    m_file = nullptr;
    if (!flushed || !closed)
    {
        m_error = !flushed && flushError ? flushError : (errno ? errno : EIO);
        discard();
        return false;
    }
    m_committed = true;
    return true;
}

std::string CheckedOutputFile::errorText() const { return m_error ? std::strerror(m_error) : ""; }

void CheckedOutputFile::discard()
{
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    // A path that could not be opened is left alone.
    if (!m_opened || m_committed) return;
    struct stat info;
    // lstat does not follow symbolic links, so a link at the path stays.
    if (::lstat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(m_path.c_str());
}

} // namespace FilmScan
} // namespace ZolFB
