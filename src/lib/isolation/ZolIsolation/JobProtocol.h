#ifndef ZOLISOLATION_JOBPROTOCOL_H
#define ZOLISOLATION_JOBPROTOCOL_H

#include <csignal>
#include <cstddef>
#include <cstdint>

// The messages between a host and a worker process (WorkerProcess and
// serveJobs), over a SOCK_SEQPACKET socket that is the worker's standard input.
// Bulk data travels in shared memory: the job's input from its start, the
// output at `outputOffset`.
namespace ZolIsolation {

// Room for what a kind of job needs to know besides its input.
constexpr size_t jobParameterBytes = 64;

// Host to worker. The shared memory's descriptor comes with the first job
// that uses it.
struct JobRequest
{
    std::uint64_t sharedBytes;
    std::uint64_t inputBytes;
    std::uint64_t outputOffset;
    std::uint64_t outputBytes;
    // Address space the worker may take on for the job, beyond what it holds
    // when the job starts (the shared memory included); 0: no limit of its own.
    std::uint64_t memoryBudget;
    unsigned char parameters[jobParameterBytes];
};

// Worker to host: once when it is ready, then for each job any number of
// progress reports and one end.
struct JobReply
{
    std::uint32_t status;
    std::uint32_t unused;
    std::uint64_t progress; // with jobProgress: how much of the output is written
};

constexpr std::uint32_t workerReady = 0x5245414Du;
constexpr std::uint32_t jobProgress = 0x50524F47u;
constexpr std::uint32_t jobDone = 0x444F4E45u;
constexpr std::uint32_t jobFailed = 0x4641494Cu;

// The worker's signal when the host thread that started it has ended
// (PR_SET_PDEATHSIG): told apart from a death that a job caused.
constexpr int hostGoneSignal = SIGTERM;

} // namespace ZolIsolation

#endif
