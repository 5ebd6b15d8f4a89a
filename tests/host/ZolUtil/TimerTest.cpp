/*
 * Checks a stopwatch that can be stopped and restarted, and the process id and thread name
 * helpers. The timer checks use lower bounds or comparisons, since a sleep may last longer than
 * asked.
 */
#include <ZolUtil/Process.h>
#include <ZolUtil/Timer.h>

#include <gtest/gtest.h>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using ZolUtil::Timer;

TEST(Timer, StoppedTimerStartsAtZeroAndFreezesOnStop)
{
    Timer timer(false);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.elapsed(), 0.0);
    timer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double running = timer.elapsed();
    EXPECT_GE(running, 0.02);
    EXPECT_GE(timer.elapsed(), running);
    timer.stop();
    const double stopped = timer.elapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(timer.elapsed(), stopped);
    timer.start();
    // Starting again counts from zero: the time since the restart is tiny, while stopped holds at
    // least 20 ms.
    EXPECT_LT(timer.elapsed(), stopped);
}

TEST(Timer, RunningFromConstruction)
{
    const Timer timer(true);
    EXPECT_TRUE(timer.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(timer.elapsed(), 0.0);
}

TEST(Process, IdAndThreadName)
{
    EXPECT_EQ(ZolUtil::processID(), static_cast<int>(::getpid()));
    // Runs on its own thread so that the test runner's thread keeps its name.
    std::thread worker([] {
        ZolUtil::setThreadName("AJA Device");
        // Linux limits thread names to 15 characters plus the terminator, so the long name below
        // is cut after "a name longer t".
        char name[16] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "AJA Device");
        ZolUtil::setThreadName("a name longer than fifteen bytes");
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        EXPECT_STREQ(name, "a name longer t");
    });
    worker.join();
}
