#ifndef ZOLISOLATION_MESSAGES_H
#define ZOLISOLATION_MESSAGES_H

#include <chrono>
#include <cstddef>

namespace ZolIsolation {

// Fixed-size messages over a connected SOCK_SEQPACKET socket, each optionally
// carrying one file descriptor.

// Sends `size` bytes as one message, with `descriptor` when it is not -1.
// False when the peer has gone (never raises SIGPIPE).
bool sendMessage(int socket, const void* bytes, size_t size, int descriptor = -1);

enum class Received
{
    Message, // exactly the expected size
    Closed,  // the peer has gone, or sent something else
    TimedOut,
};

// Receives one message of `size` bytes before `deadline`. A descriptor that
// came with it is stored in `descriptor` (when given; else closed), -1 if none.
Received receiveMessage(int socket, void* bytes, size_t size, std::chrono::steady_clock::time_point deadline,
                        int* descriptor = nullptr);
// Waits as long as it takes.
Received receiveMessage(int socket, void* bytes, size_t size, int* descriptor = nullptr);

} // namespace ZolIsolation

#endif
