#ifndef ZOLISOLATION_WORKERPROCESS_H
#define ZOLISOLATION_WORKERPROCESS_H

#include "ZolIsolation/ChildProcess.h"
#include "ZolIsolation/SharedMemory.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZolIsolation {

// A worker program (one that runs serveJobs) that does jobs for this process
// apart from it, so that whatever a job makes it do (crash, hang, overrun its
// memory, ask for more than it may have) cannot harm the host. Started at the
// first job and reused; stopped after a job that failed, died or ran out of
// time, and started afresh for the next. One job at a time.
class WorkerProcess
{
  public:
    enum class Outcome
    {
        Done,
        Failed,   // the worker could not do the job
        Died,     // the worker ended during the job
        TimedOut, // the job ran past its time limit and the worker was killed
    };

    explicit WorkerProcess(std::string program);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Room for the next job's input (`inputBytes`, to be written at the
    // returned address) and output (`outputBytes`, read at output() once the
    // job is done). Throws std::system_error when the memory cannot be had.
    unsigned char* prepare(size_t inputBytes, size_t outputBytes);
    const unsigned char* output() const { return m_memory.data() + m_outputOffset; }

    // Runs the prepared job with `parameters` (at most jobParameterBytes),
    // allowing the worker `memoryBudget` bytes of address space beyond what it
    // holds and `timeLimit` from now; `progress` (when given) hears each of
    // the worker's progress reports as it comes (what it throws stops the
    // worker and leaves run()). A worker found gone before
    // the job reached it, or ended because the thread that started it has, is
    // started again once (its reports then start again). Throws
    // std::system_error when the program cannot be started or does not report
    // ready.
    Outcome run(const void* parameters, size_t parameterBytes, size_t memoryBudget,
                std::chrono::milliseconds timeLimit, const std::function<void(std::uint64_t)>& progress = {});

  private:
    void start();
    // Ends the worker (killed unless it has already ended) and says how it ended.
    ChildProcess::End stop();

    std::string m_program;
    SharedMemory m_memory;
    size_t m_inputBytes = 0;
    size_t m_outputOffset = 0;
    size_t m_outputBytes = 0;
    int m_socket = -1;
    std::unique_ptr<ChildProcess> m_process;
    bool m_memoryShared = false; // the running worker has m_memory mapped
};

} // namespace ZolIsolation

#endif
