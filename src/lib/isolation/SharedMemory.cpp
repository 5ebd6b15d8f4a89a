/*
 * Creates a memory file or adopts an existing one, maps it shared for reading and writing, and
 * undoes both in release(). Descriptor, address and size travel together: a moved-from object is
 * back at -1, null and 0, which release() takes as nothing to free. The destructor and move
 * assignment both go through release().
 */
#include "ZolIsolation/SharedMemory.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace ZolIsolation {

namespace {

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

unsigned char* mapShared(int descriptor, size_t bytes)
{
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    return data == MAP_FAILED ? nullptr : static_cast<unsigned char*>(data);
}

} // namespace

SharedMemory::SharedMemory(size_t bytes) : m_size(bytes)
{
    m_descriptor = memfd_create("zol-shared", MFD_CLOEXEC);
    if (m_descriptor < 0) fail("memfd_create");
    if (ftruncate(m_descriptor, off_t(bytes)) != 0 || !(m_data = mapShared(m_descriptor, bytes)))
    {
        // The destructor does not run for a constructor that throws, so the file is released by
        // hand. errno is saved because munmap or close may overwrite it before fail() reads it.
        const int error = errno;
        release();
        errno = error;
        fail("shared memory");
    }
}

SharedMemory SharedMemory::adopt(int descriptor, size_t bytes)
{
    SharedMemory memory;
    memory.m_descriptor = descriptor;
    memory.m_size = bytes;
    // On failure fail() reads errno first; then unwinding destroys the local object, which closes
    // the descriptor.
    if (!(memory.m_data = mapShared(descriptor, bytes))) fail("mmap");
    return memory;
}

SharedMemory::~SharedMemory() { release(); }

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0))
{
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void SharedMemory::release()
{
    if (m_data) munmap(m_data, m_size);
    if (m_descriptor >= 0) close(m_descriptor);
    m_data = nullptr;
    m_descriptor = -1;
    m_size = 0;
}

} // namespace ZolIsolation
