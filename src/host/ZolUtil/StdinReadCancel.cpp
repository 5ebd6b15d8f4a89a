/*
 * Lets one thread end another's wait for standard input. cancel() sets the flag before it writes
 * to the eventfd, so a reader woken by the descriptor can find the reason. A thread-local pointer
 * names the object that applies to the current thread, and scopes save and restore it, so they can
 * nest.
 */
#include "ZolUtil/StdinReadCancel.h"

#include "ZolUtil/FileStream.h"

#include <ZolExc/Throw.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ZolUtil {

namespace {

thread_local const StdinReadCancel* currentCancel = nullptr;

} // namespace

StdinReadCancel::StdinReadCancel() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        ZolExc::throwWith<FileStreamException>("FileStream: cannot make a wake-up descriptor: ", std::strerror(errno));
}

StdinReadCancel::~StdinReadCancel() { ::close(m_wake); }

void StdinReadCancel::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // The counter only has to become non-zero; a full counter is readable already.
    while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {}
}

// Only the address is kept, so the cancel object must outlive this scope.
ScopedStdinReadCancel::ScopedStdinReadCancel(const StdinReadCancel& cancel) : m_previous(currentCancel)
{
    currentCancel = &cancel;
}

ScopedStdinReadCancel::~ScopedStdinReadCancel() { currentCancel = m_previous; }

const StdinReadCancel* ScopedStdinReadCancel::current() { return currentCancel; }

} // namespace ZolUtil
