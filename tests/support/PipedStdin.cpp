/*
 * Puts a pipe in place of standard input: write() feeds it, close() lets the reader see the end of
 * input, and the destructor restores the old input.
 */
#include "ZolTest/PipedStdin.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace ZolTest {

PipedStdin::PipedStdin()
{
    // A reader that has gone must show as a failed write, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("PipedStdin: no pipe");
    m_savedStdin = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    m_writeEnd = ends[1];
}

PipedStdin::~PipedStdin()
{
    close();
    ::dup2(m_savedStdin, STDIN_FILENO);
    ::close(m_savedStdin);
}

bool PipedStdin::write(const std::string& bytes)
{
    // A pipe may take only part of the bytes, so the rest is offered again.
    for (std::size_t done = 0; done < bytes.size();)
    {
        if (m_writeEnd < 0) return false;
        const ssize_t n = ::write(m_writeEnd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void PipedStdin::close()
{
    if (m_writeEnd >= 0) ::close(m_writeEnd);
    // Makes a second close() harmless and a later write() of any bytes return false.
    m_writeEnd = -1;
}

// "abc" becomes "FRAME 3", a line feed and then "abc".
std::string stdinFrame(const std::string& bytes) { return "FRAME " + std::to_string(bytes.size()) + "\n" + bytes; }

} // namespace ZolTest
