#ifndef ZOLISOLATION_SERVEJOBS_H
#define ZOLISOLATION_SERVEJOBS_H

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ZolIsolation {

// One job as a worker program sees it.
struct Job
{
    const unsigned char* parameters; // jobParameterBytes bytes
    const unsigned char* input;
    size_t inputBytes;
    unsigned char* output;
    size_t outputBytes;
    // Tells the host how much of the output is written (in the job's own
    // unit), so that it can take that part while the rest is being made.
    std::function<void(std::uint64_t)> report;
};

// Does one job; false or an exception when it cannot.
using JobHandler = std::function<bool(const Job&)>;

// The main loop of a worker program started by WorkerProcess (`argv[1]` is
// the host's process id): dies with the host thread that started it, serves
// jobs from its standard input under each job's address-space limit until
// the host closes it, and returns the program's exit status.
int serveJobs(int argc, char** argv, const JobHandler& handle);

} // namespace ZolIsolation

#endif
