/*
 * Sends and receives fixed-size messages over a socket, each optionally carrying one file
 * descriptor. Both receiveMessage forms share one routine that waits with poll, then reads once
 * and accepts only a message of exactly the expected size.
 */
#include "ZolIsolation/Messages.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZolIsolation {

bool sendMessage(int socket, const void* bytes, size_t size, int descriptor)
{
    iovec part{const_cast<void*>(bytes), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // A negative descriptor sends the bytes alone, with no control data.
    if (descriptor >= 0)
    {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    }
    ssize_t sent;
    do
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(size);
}

namespace {

// Milliseconds left until `deadline` for poll(), rounded up; -1: no deadline.
int remaining(const std::chrono::steady_clock::time_point* deadline)
{
    if (!deadline) return -1;
    // Rounding up keeps a remainder of 0.3 ms as 1; as 0 it would make poll return at once, before
    // the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

Received receive(int socket, void* bytes, size_t size, const std::chrono::steady_clock::time_point* deadline,
                 int* descriptor)
{
    // Set first, so that the caller sees -1 on every failure too.
    if (descriptor) *descriptor = -1;
    for (;;)
    {
        pollfd wait{socket, POLLIN, 0};
        const int ready = poll(&wait, 1, remaining(deadline));
        // The retry works out the remaining time afresh, so interruptions do not extend the
        // deadline.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Received::Closed;
        if (ready == 0) return Received::TimedOut;
        break;
    }
    iovec part{bytes, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t got;
    do
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    int passed = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&passed, CMSG_DATA(header), sizeof(int));
    // A closed connection yields 0 bytes and so counts as not whole, like a message that is too
    // short or was cut off.
    const bool whole = got == ssize_t(size) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    // On success the caller owns the descriptor and must close it. One that came with a rejected
    // message, or that nobody asked for, is closed here so that it does not leak.
    if (whole && descriptor)
        *descriptor = passed;
    else if (passed >= 0)
        close(passed);
    return whole ? Received::Message : Received::Closed;
}

} // namespace

Received receiveMessage(int socket, void* bytes, size_t size, std::chrono::steady_clock::time_point deadline,
                        int* descriptor)
{
    return receive(socket, bytes, size, &deadline, descriptor);
}

Received receiveMessage(int socket, void* bytes, size_t size, int* descriptor)
{
    return receive(socket, bytes, size, nullptr, descriptor);
}

} // namespace ZolIsolation
