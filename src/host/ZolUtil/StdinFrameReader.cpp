#include "StdinFrameReader.h"

#include "ZolUtil/FileStream.h"
#include "ZolUtil/StdinReadCancel.h"

#include <ZolExc/Throw.h>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZolUtil {

namespace {

const char header[] = "FRAME ";
const std::size_t headerLength = sizeof(header) - 1;
const std::size_t maxCountDigits = 19; // below 10^19 bytes: fits in size_t
const std::size_t growStep = 1 << 16;

[[noreturn]] void throwCancelled()
{
    throw FileStreamException("FileStream: reading standard input was cancelled");
}

// Waits until standard input has bytes (or its end) to read; throws when the
// thread's reads are cancelled first.
void waitForInput(const StdinReadCancel& cancel)
{
    for (;;)
    {
        if (cancel.cancelled()) throwCancelled();
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {cancel.wakeDescriptor(), POLLIN, 0}};
        const int n = ::poll(watched, 2, -1);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            ZolExc::throwWith<FileStreamException>("FileStream: cannot wait for standard input: ", std::strerror(errno));
        }
        if (watched[1].revents != 0 || cancel.cancelled()) throwCancelled();
        if (watched[0].revents != 0) return;
    }
}

// Reads up to `count` bytes; fewer only at the end of the input.
std::size_t readUpTo(unsigned char* out, std::size_t count)
{
    const StdinReadCancel* cancel = ScopedStdinReadCancel::current();
    std::size_t done = 0;
    while (done < count)
    {
        if (cancel) waitForInput(*cancel);
        const ssize_t n = ::read(STDIN_FILENO, out + done, count - done);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            ZolExc::throwWith<FileStreamException>("FileStream: cannot read standard input: ", std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The byte count of a "FRAME <n>\n" header whose first part has been read.
std::size_t readFrameByteCount()
{
    std::size_t count = 0;
    for (std::size_t digits = 0;; ++digits)
    {
        unsigned char c;
        if (readUpTo(&c, 1) == 0 || (c == '\n' && digits == 0) || digits > maxCountDigits)
            throw FileStreamException("FileStream: bad frame header on standard input");
        if (c == '\n') return count;
        if (c < '0' || c > '9')
            throw FileStreamException("FileStream: bad frame header on standard input");
        count = count * 10 + (c - '0');
    }
}

// Appends bytes to `frame` until it holds `total` bytes or the input ends.
// The buffer grows with what arrives, so a header that claims more than is
// sent costs no more memory than was sent.
void readInto(ByteBuffer& frame, std::size_t total)
{
    while (frame.size() < total)
    {
        if (frame.size() == frame.capacity())
            frame.reserve(frame.capacity() + std::min(std::max(frame.capacity(), growStep),
                                                      total - frame.size()));
        const std::size_t wanted = std::min(frame.capacity(), total) - frame.size();
        const std::size_t got = readUpTo(frame.data() + frame.size(), wanted);
        frame.setSize(frame.size() + got);
        if (got < wanted) return;
    }
}

} // namespace

bool standardInputEnded()
{
    struct stat info;
    if (::fstat(STDIN_FILENO, &info) != 0) return true;
    if (S_ISREG(info.st_mode))
    {
        const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        return at >= 0 && at >= info.st_size;
    }
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) < 0) return false;
    return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (input.revents & POLLIN) == 0;
}

void readStdinFrame(ByteBuffer& frame)
{
    // One reader at a time; a cancelled reader stops waiting for its turn too.
    static std::timed_mutex stdinMutex;
    const StdinReadCancel* cancel = ScopedStdinReadCancel::current();
    while (!stdinMutex.try_lock_for(std::chrono::milliseconds(20)))
        if (cancel && cancel->cancelled()) throwCancelled();
    const std::lock_guard<std::timed_mutex> lock(stdinMutex, std::adopt_lock);

    frame.reserve(headerLength);
    frame.setSize(readUpTo(frame.data(), headerLength));
    if (frame.size() == 0)
        throw FileStreamException("FileStream: no more frames on standard input");

    if (frame.size() == headerLength && std::memcmp(frame.data(), header, headerLength) == 0)
    {
        const std::size_t count = readFrameByteCount();
        frame.setSize(0);
        readInto(frame, count);
        if (frame.size() < count)
        {
            ZolExc::throwWith<FileStreamException>("FileStream: standard input ended after ", frame.size(), " of ",
                                                   count, " frame bytes");
        }
        return;
    }
    readInto(frame, static_cast<std::size_t>(-1)); // no header: the rest of the input
}

} // namespace ZolUtil
