#include "ZolIsolation/ServeJobs.h"

#include "ZolIsolation/JobProtocol.h"
#include "ZolIsolation/Messages.h"
#include "ZolIsolation/SharedMemory.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ZolIsolation {

namespace {

constexpr int hostSocket = STDIN_FILENO;

// The process's address space now, in bytes (0 when unknown).
size_t addressSpace()
{
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? size_t(pages) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Soft address-space limit: `extra` beyond what the process holds (or back
// to the hard limit for `extra` of 0).
void limitAddressSpace(size_t extra)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return;
    const size_t now = addressSpace();
    limit.rlim_cur = extra == 0 || now == 0 || now + extra > limit.rlim_max ? limit.rlim_max : rlim_t(now + extra);
    setrlimit(RLIMIT_AS, &limit);
}

// The shared memory of `descriptor`, or none when it cannot be mapped (the
// job then fails).
SharedMemory mapped(int descriptor, size_t bytes)
{
    try
    {
        return SharedMemory::adopt(descriptor, bytes);
    }
    catch (...)
    {
        return SharedMemory();
    }
}

bool reply(std::uint32_t status, std::uint64_t progress = 0)
{
    const JobReply message{status, 0, progress};
    return sendMessage(hostSocket, &message, sizeof(message));
}

bool runJob(const JobRequest& request, const SharedMemory& memory, const JobHandler& handle)
{
    if (request.inputBytes > memory.size() || request.outputOffset > memory.size() ||
        request.outputBytes > memory.size() - request.outputOffset)
        return false;
    const Job job{request.parameters, memory.data(), size_t(request.inputBytes),
                  memory.data() + request.outputOffset, size_t(request.outputBytes),
                  [](std::uint64_t progress) { reply(jobProgress, progress); }};
    limitAddressSpace(size_t(request.memoryBudget));
    try
    {
        return handle(job);
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

int serveJobs(int argc, char** argv, const JobHandler& handle)
{
    // Dies with the thread that started it; a host that is already gone has
    // left it to another parent.
    prctl(PR_SET_PDEATHSIG, hostGoneSignal);
    if (argc < 2 || std::to_string(getppid()) != argv[1]) return 1;
    if (!reply(workerReady)) return 1;
    SharedMemory memory;
    for (;;)
    {
        JobRequest request;
        int descriptor = -1;
        if (receiveMessage(hostSocket, &request, sizeof(request), &descriptor) != Received::Message) return 0;
        limitAddressSpace(0);
        if (descriptor >= 0)
        {
            memory = SharedMemory(); // unmapped before the new one is mapped
            memory = mapped(descriptor, size_t(request.sharedBytes));
        }
        const bool done = memory.size() == request.sharedBytes && runJob(request, memory, handle);
        if (!reply(done ? jobDone : jobFailed)) return 0;
    }
}

} // namespace ZolIsolation
