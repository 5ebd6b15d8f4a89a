/*
 * Keeps one memory file open for the object's lifetime and replaces its contents per input, so the
 * path stays the same throughout.
 */
#include "InputFile.h"

#include <cstdlib>
#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace ZolFuzz {

namespace {

[[noreturn]] void fail(const char* what)
{
    std::perror(what);
    std::abort();
}

} // namespace

InputFile::InputFile()
{
    m_fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (m_fd < 0) fail("memfd_create");
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

InputFile::~InputFile()
{
    ::close(m_fd);
}

void InputFile::assign(const uint8_t* data, size_t size)
{
    // Without this, the tail of a longer earlier input would remain.
    if (::ftruncate(m_fd, 0) != 0) fail("ftruncate");
    size_t written = 0;
    while (written < size)
    {
        // A short write is not an error: the loop continues from the offset reached.
        const ssize_t n = ::pwrite(m_fd, data + written, size - written, off_t(written));
        if (n <= 0) fail("pwrite");
        written += size_t(n);
    }
}

} // namespace ZolFuzz
