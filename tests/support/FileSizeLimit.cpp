/*
 * Lowers the process's soft file-size limit for the object's lifetime; with SIGXFSZ ignored, a
 * write beyond it fails instead of ending the process.
 */
#include "ZolTest/FileSizeLimit.h"

#include <csignal>

namespace ZolTest {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0) return;
    rlimit small = m_saved;
    small.rlim_cur = bytes;
    m_active = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_active) ::setrlimit(RLIMIT_FSIZE, &m_saved);
}

} // namespace ZolTest
