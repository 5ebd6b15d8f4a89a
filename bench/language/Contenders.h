#ifndef QZ_BENCH_CONTENDERS_H
#define QZ_BENCH_CONTENDERS_H

// What the language benchmarks share: timing a tree in the thread's CPU time,
// and running the same program in other interpreters as processes that time
// themselves, so that every figure is CPU time per step of one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

namespace QzBench {

inline double threadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One program run per iteration, `run` giving its CPU seconds: the iteration
// times, and the mean nanoseconds per step (`steps` a run), which it also
// returns and reports as `counter`.
template <typename Run>
double measure(benchmark::State& state, Run run, double steps, const char* counter)
{
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const double seconds = run();
        state.SetIterationTime(seconds);
        total += seconds;
        ++runs;
    }
    const double nanoseconds = runs ? total * 1e9 / steps / double(runs) : 0;
    state.counters[counter] = nanoseconds;
    return nanoseconds;
}

// Runs a command that prints its own CPU seconds and its result, which must be `expected`.
inline double processSeconds(const std::string& command, double expected)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start: " + command);
    double seconds = -1;
    double value = 0;
    const int read = std::fscanf(pipe, "%lf %lf", &seconds, &value);
    const int status = pclose(pipe);
    if (read != 2 || status != 0 || std::fabs(value - expected) > 1e-9 * std::fabs(expected))
        throw std::runtime_error("failed: " + command);
    return seconds;
}

// The command's nanoseconds per step into `nanoseconds`; a failure skips the benchmark.
inline void runProcesses(benchmark::State& state, const std::string& command, double expected, double steps,
                         const char* counter, double& nanoseconds)
{
    try
    {
        nanoseconds = measure(state, [&] { return processSeconds(command, expected); }, steps, counter);
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
}

// `run` timed in this thread's CPU time, and its figure against the
// contenders' figures from earlier in the run.
template <typename Run>
void measureHere(benchmark::State& state, Run run, double steps, const char* counter, double lua, double python)
{
    const double nanoseconds = measure(
        state,
        [&] {
            const double start = threadSeconds();
            benchmark::DoNotOptimize(run());
            return threadSeconds() - start;
        },
        steps, counter);
    if (lua > 0) state.counters["vs_lua"] = nanoseconds / lua;
    if (python > 0) state.counters["vs_python"] = nanoseconds / python;
}

} // namespace QzBench

#endif
