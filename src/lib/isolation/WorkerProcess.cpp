/*
 * Runs jobs in a child process that is started on demand and reached over a socket pair, with the
 * bulk data in shared memory. A caller calls prepare(), writes the input, calls run() and then
 * reads output(). Each ending of a job other than Done goes through stop(), so the next run()
 * finds no process and calls start(). m_memoryShared records whether the running worker has
 * already been sent the current memory's descriptor.
 */
#include "ZolIsolation/WorkerProcess.h"

#include "ZolIsolation/JobProtocol.h"
#include "ZolIsolation/Messages.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/socket.h>
#include <unistd.h>

namespace ZolIsolation {

namespace {

// How long a worker may take to start and report ready.
constexpr std::chrono::seconds startLimit{20};

// Rounds up to a multiple of step: 5000 with step 4096 gives 9095 / 4096 * 4096 = 8192, and 0
// stays 0.
size_t roundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

} // namespace

WorkerProcess::WorkerProcess(std::string program) : m_program(std::move(program)) {}

WorkerProcess::~WorkerProcess() { stop(); }

unsigned char* WorkerProcess::prepare(size_t inputBytes, size_t outputBytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t outputOffset = roundUp(inputBytes, page);
    // With 4096-byte pages, 5000 bytes in and 100 out put the output at 8192 and need 12288 + 4096
    // = 16384 bytes. The extra page keeps the size above zero even for an empty job, as mmap
    // refuses a length of 0.
    const size_t needed = roundUp(outputOffset + outputBytes, page) + page;
    if (needed > m_memory.size())
    {
        // Grown with room, so that slightly larger jobs reuse it.
        m_memory = SharedMemory();
        m_memory = SharedMemory(needed + needed / 8);
        // A running worker knows only the old file, so the next request must carry the new
        // descriptor.
        m_memoryShared = false;
    }
    m_inputBytes = inputBytes;
    m_outputOffset = outputOffset;
    m_outputBytes = outputBytes;
    return m_memory.data();
}

WorkerProcess::Outcome WorkerProcess::run(const void* parameters, size_t parameterBytes, size_t memoryBudget,
                                          std::chrono::milliseconds timeLimit,
                                          const std::function<void(std::uint64_t)>& progress)
{
    JobRequest request{};
    request.sharedBytes = m_memory.size();
    request.inputBytes = m_inputBytes;
    request.outputOffset = m_outputOffset;
    request.outputBytes = m_outputBytes;
    request.memoryBudget = memoryBudget;
    // Longer parameters are cut at jobParameterBytes; shorter ones leave zeros behind them.
    std::memcpy(request.parameters, parameters, parameterBytes < jobParameterBytes ? parameterBytes : jobParameterBytes);
    for (int attempt = 0;; ++attempt)
    {
        if (!m_process) start();
        // Set after start(), so starting up does not use the job's time. Progress reports do not
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;
        if (!sendMessage(m_socket, &request, sizeof(request), m_memoryShared ? -1 : m_memory.descriptor()))
        {
            stop(); // gone before the job reached it
            if (attempt == 0) continue;
            return Outcome::Died;
        }
        m_memoryShared = true;
        JobReply reply{};
        Received received;
        while ((received = receiveMessage(m_socket, &reply, sizeof(reply), deadline)) == Received::Message &&
               reply.status == jobProgress)
        {
            // Reports are still read off the socket when nobody listens, to get to the job's end
            // message behind them.
            if (!progress) continue;
            try
            {
                progress(reply.progress);
            }
            catch (...)
            {
                stop(); // the job's further messages have no reader
                throw;
            }
        }
        switch (received)
        {
        case Received::Message:
            if (reply.status == jobDone) return Outcome::Done;
            stop(); // a failed job may have left the worker damaged
            return Outcome::Failed;
        case Received::TimedOut:
            stop();
            return Outcome::TimedOut;
        case Received::Closed:
        {
            const ChildProcess::End end = stop();
            // Continues the attempt loop, not the switch: the job itself did not cause this death,
            // so it is run once more.
            if (attempt == 0 && end.signalled && end.value == hostGoneSignal) continue;
            return Outcome::Died;
        }
        }
    }
}

void WorkerProcess::start()
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    try
    {
        m_process = std::make_unique<ChildProcess>(m_program, std::vector<std::string>{std::to_string(getpid())},
                                                   sockets[1]);
    }
    catch (...)
    {
        close(sockets[0]);
        close(sockets[1]);
        throw;
    }
    // The host must not hold the worker's end, or the worker's death would not show as a closed
    // connection.
    close(sockets[1]);
    m_socket = sockets[0];
    m_memoryShared = false;
    JobReply ready{};
    if (receiveMessage(m_socket, &ready, sizeof(ready), std::chrono::steady_clock::now() + startLimit) !=
            Received::Message ||
        ready.status != workerReady)
    {
        stop();
        throw std::system_error(EPROTO, std::generic_category(), "no ready report");
    }
}

ChildProcess::End WorkerProcess::stop()
{
    // Safe to repeat: both members are reset, and without a process the end is reported as
    // unknown.
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
    if (!m_process) return {false, -1};
    // A worker that has already ended keeps the end it had: SIGKILL only
    // ends one still running.
    const ChildProcess::End end = m_process->kill();
    m_process.reset();
    return end;
}

} // namespace ZolIsolation
