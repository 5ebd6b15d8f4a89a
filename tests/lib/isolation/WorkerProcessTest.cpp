// Worker processes as a host uses them: jobs through shared memory, the worker
// reused, and every way a job can go wrong ending in an outcome and a fresh
// worker rather than harm to the host.
#include <ZolTest/TempDir.h>
#include <ZolIsolation/WorkerPool.h>
#include <ZolIsolation/WorkerProcess.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using ZolIsolation::WorkerProcess;
using Outcome = WorkerProcess::Outcome;
using namespace std::chrono_literals;

namespace {

const std::string program = ZolTest::toolPath("IsolationTestWorker");
constexpr size_t budget = size_t(256) << 20;

struct Parameters
{
    char kind;
    char unused[7] = {};
    std::uint64_t bytes = 0;
};

Outcome runJob(WorkerProcess& worker, char kind, std::uint64_t bytes = 0, std::chrono::milliseconds limit = 5s)
{
    worker.prepare(16, 16);
    const Parameters parameters{kind, {}, bytes};
    return worker.run(&parameters, sizeof(parameters), budget, limit);
}

std::int64_t answer(const WorkerProcess& worker)
{
    std::int64_t value = 0;
    std::memcpy(&value, worker.output(), sizeof(value));
    return value;
}

std::int64_t workerPid(WorkerProcess& worker)
{
    EXPECT_EQ(runJob(worker, 'p'), Outcome::Done);
    return answer(worker);
}

} // namespace

TEST(WorkerProcess, InputAndOutputTravelThroughSharedMemoryAndTheWorkerIsReused)
{
    WorkerProcess worker(program);
    const std::int64_t first = workerPid(worker);
    EXPECT_NE(first, getpid());
    // Sizes that grow the shared memory, then shrink back into it.
    for (size_t size : {size_t(1), size_t(100000), size_t(5) << 20, size_t(4096)})
    {
        SCOPED_TRACE(size);
        unsigned char* input = worker.prepare(size, size);
        for (size_t i = 0; i < size; ++i) input[i] = static_cast<unsigned char>(i * 7);
        const Parameters echo{'e'};
        ASSERT_EQ(worker.run(&echo, sizeof(echo), budget, 5s), Outcome::Done);
        for (size_t i = 0; i < size; ++i) ASSERT_EQ(worker.output()[i], static_cast<unsigned char>(i * 7) ^ 0xFF) << i;
    }
    EXPECT_EQ(workerPid(worker), first);
}

TEST(WorkerProcess, ProgressReportsArriveWhileTheJobRuns)
{
    WorkerProcess worker(program);
    worker.prepare(16, 4000);
    const Parameters parts{'r'};
    std::vector<std::uint64_t> reports;
    const auto progress = [&](std::uint64_t part) {
        reports.push_back(part);
        // What the report covers is there already.
        for (size_t i = 0; i < part * 1000; ++i) ASSERT_EQ(worker.output()[i], i / 1000 + 1) << i;
    };
    ASSERT_EQ(worker.run(&parts, sizeof(parts), budget, 5s, progress), Outcome::Done);
    EXPECT_EQ(reports, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    // A report the host cannot take stops the worker; the next job gets a fresh one.
    const std::int64_t before = workerPid(worker);
    worker.prepare(16, 4000);
    EXPECT_THROW(worker.run(&parts, sizeof(parts), budget, 5s, [](std::uint64_t) { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_NE(workerPid(worker), before);
}

TEST(WorkerProcess, AJobThatGoesWrongEndsInAnOutcomeAndTheNextJobGetsAFreshWorker)
{
    struct Case
    {
        const char* name;
        char kind;
        std::uint64_t bytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the job fails", 'f', 0, Outcome::Failed},
        {"the job throws", 't', 0, Outcome::Failed},
        {"the worker aborts", 'a', 0, Outcome::Died},
        {"the worker exits", 'x', 0, Outcome::Died},
        {"the worker hangs", 'h', 0, Outcome::TimedOut},
    };
    WorkerProcess worker(program);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::int64_t before = workerPid(worker);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runJob(worker, c.kind, c.bytes, 1s), c.outcome);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_NE(workerPid(worker), before);
    }
}

TEST(WorkerProcess, MemoryWithinTheBudgetIsGrantedAndMoreIsNot)
{
    WorkerProcess worker(program);
    ASSERT_EQ(runJob(worker, 'm', budget / 2), Outcome::Done);
    EXPECT_EQ(answer(worker), std::int64_t(budget / 2));
    // The worker's allocator fails (Failed) or ends it (Died, as the sanitizers' does).
    const Outcome outcome = runJob(worker, 'm', budget * 2);
    EXPECT_TRUE(outcome == Outcome::Failed || outcome == Outcome::Died) << int(outcome);
    EXPECT_EQ(runJob(worker, 'm', budget / 2), Outcome::Done);
}

TEST(WorkerProcess, AWorkerThatEndedWhileIdleIsReplacedWithoutFailingTheJob)
{
    WorkerProcess worker(program);
    const std::int64_t first = workerPid(worker);
    kill(pid_t(first), SIGKILL);
    usleep(50000);
    EXPECT_NE(workerPid(worker), first);
}

TEST(WorkerProcess, AWorkerDiesWithTheThreadThatStartedIt)
{
    WorkerProcess worker(program);
    std::int64_t first = 0;
    std::thread([&] { first = workerPid(worker); }).join();
    // Its end is told apart from a job's: the next job runs on a new worker.
    EXPECT_NE(workerPid(worker), first);
    EXPECT_NE(kill(pid_t(first), 0), 0);
}

TEST(WorkerProcess, TheWorkerHoldsOnlyItsStandardDescriptors)
{
    const int stray = open("/dev/null", O_RDONLY); // not close-on-exec
    WorkerProcess worker(program);
    ASSERT_EQ(runJob(worker, 'd'), Outcome::Done);
    // Standard input (the socket), output, error and the shared memory.
    EXPECT_EQ(answer(worker), 4);
    close(stray);
}

TEST(WorkerProcess, AProgramThatCannotStartIsASystemError)
{
    WorkerProcess worker(ZolTest::toolPath("no-such-worker"));
    EXPECT_THROW(runJob(worker, 'p'), std::system_error);
    // A program that is not a worker never reports ready.
    WorkerProcess notAWorker("/bin/true");
    EXPECT_THROW(runJob(notAWorker, 'p'), std::system_error);
}

TEST(WorkerPool, CallersAtWorkAtOnceGetWorkersOfTheirOwnThatAreKept)
{
    ZolIsolation::WorkerPool pool(program);
    std::int64_t pids[4] = {};
    {
        std::vector<ZolIsolation::WorkerPool::Lease> leases;
        for (int i = 0; i < 4; ++i)
        {
            leases.push_back(pool.lease());
            pids[i] = workerPid(*leases.back());
        }
    }
    EXPECT_EQ(std::set<std::int64_t>(std::begin(pids), std::end(pids)).size(), 4u);
    // Returned workers are leased again.
    ZolIsolation::WorkerPool::Lease again = pool.lease();
    EXPECT_EQ(std::count(std::begin(pids), std::end(pids), workerPid(*again)), 1);
}
