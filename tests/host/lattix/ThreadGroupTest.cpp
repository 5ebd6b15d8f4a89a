/*
 * Checks a pool of worker threads that runs dispatched functions from a queue. Tests hand it Job
 * pointers, recordJob notes number and thread in a shared Record, and the test reads that record
 * once control_wait returns true or the group is destroyed. The record and jobs have to outlive
 * the work that points to them.
 */
#include <lattix/thread_group.h>

#include <ZolTest/CapturedOutput.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using lattix::thread_group;

namespace {

struct Record
{
    // Guards order and threads while workers append to them.
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    // A gate that starts open; a test closes it to hold jobs inside recordJob.
    std::atomic<bool> release{true};
};

struct Job
{
    Record* record;
    int number;
};

void recordJob(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    while (!job->record->release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Makes each job last a little, so a wait that returned too early would find entries missing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(job->record->mutex);
    job->record->order.push_back(job->number);
    job->record->threads.push_back(std::this_thread::get_id());
}

} // namespace

TEST(ThreadGroup, DispatchReturnsAtOnceAndControlWaitWaitsForAll)
{
    Record record;
    // Closed before the first dispatch, so no job can finish until the test allows it.
    record.release = false;
    thread_group group(1, 1, nullptr, nullptr, nullptr);
    // Filled completely before dispatching starts, because a later push_back could move the jobs
    // whose addresses were handed out.
    std::vector<Job> jobs;
    for (int i = 0; i < 10; ++i)
        jobs.push_back(Job{&record, i});
    for (Job& job : jobs)
        group.dispatch(recordJob, &job);
    // With false the call only reports whether all work is done. With true it waits, for at most
    // the given time, and 0.0 sets no limit, as the wait after the release shows.
    EXPECT_FALSE(group.control_wait(false, 0.0));
    EXPECT_FALSE(group.control_wait(true, 0.01));
    record.release = true;
    EXPECT_TRUE(group.control_wait(true, 0.0));
    // The order is certain because a single worker takes the jobs in the order they were
    // dispatched.
    EXPECT_EQ(record.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (std::thread::id id : record.threads)
    {
        EXPECT_EQ(id, record.threads[0]);
        EXPECT_NE(id, std::this_thread::get_id());
    }
    EXPECT_TRUE(group.control_wait(false, 0.0));
}

TEST(ThreadGroup, WorkQueuedWithoutThreadsRunsOnceOneIsAdded)
{
    Record record;
    thread_group group(0, 0);
    Job job{&record, 1};
    group.dispatch(recordJob, &job);
    // Leaves time for the job to run by mistake while the group has no thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(record.order.empty());
    group.add_thread();
    EXPECT_EQ(group.num_threads(), 1u);
    EXPECT_TRUE(group.control_wait(true, 0.0));
    EXPECT_EQ(record.order, std::vector<int>{1});
}

TEST(ThreadGroup, DestructionFinishesQueuedWork)
{
    Record record;
    std::vector<Job> jobs;
    for (int i = 0; i < 5; ++i)
        jobs.push_back(Job{&record, i});
    {
        // Destroyed at the end of this inner scope, which must run all five jobs before returning,
        // while jobs and record still exist.
        thread_group group(2, 1);
        for (Job& job : jobs)
            group.dispatch(recordJob, &job);
    }
    EXPECT_EQ(record.order.size(), 5u);
}

TEST(ThreadGroup, ThrowingFunctionLeavesTheWorkerRunning)
{
    Record record;
    Job job{&record, 2};
    thread_group group(1, 1);
    // Captures before the dispatch, since the worker writes the error from its own thread.
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    group.dispatch([](void*) { throw std::runtime_error("boom"); }, nullptr);
    // The only worker has to survive the exception to run this job, and the failed call has to
    // count as finished or the wait below would not end.
    group.dispatch(recordJob, &job);
    EXPECT_TRUE(group.control_wait(true, 0.0));
    EXPECT_EQ(errors.text(),
              "ERROR: thread_group: dispatched function failed: boom\n");
    EXPECT_EQ(record.order, std::vector<int>{2});
}

TEST(ThreadGroup, InitFunctionsRunOnEveryWorkerBeforeWork)
{
    static std::atomic<int> initialised{0};
    initialised = 0;
    int seen = 0;
    // Functions and arguments are paired by index, and each worker runs the whole list once.
    const std::vector<lattix::thread_function> functions{
        [](void* add) { initialised += *static_cast<int*>(add); }};
    int three = 3;
    const std::vector<void*> arguments{&three};
    {
        thread_group group(2, 1, nullptr, &functions, &arguments);
        group.dispatch([](void* out) { *static_cast<int*>(out) = initialised; }, &seen);
        group.control_wait(true, 0.0);
        // The worker running this has done its own initialisation, but the other may not have, so
        // the value is 3 or 6.
        EXPECT_GE(seen, 3);
    }
    // Exact only after the group is gone: 2 workers * 3 = 6.
    EXPECT_EQ(initialised, 6);
    const std::vector<void*> none;
    // One function with no argument leaves a pair incomplete, and the constructor refuses it.
    EXPECT_THROW(thread_group(1, 1, nullptr, &functions, &none), std::invalid_argument);
}
