#ifndef QZ_BENCH_CONTENDERS_H
#define QZ_BENCH_CONTENDERS_H

// What the language benchmarks share: a program tree built by hand, timing it
// in the thread's CPU time, and running the same program in other
// interpreters as processes that time themselves, so that every figure is CPU
// time per step of one run.
#include <LanguageFixture.h>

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

// One program run three ways in the same benchmark run: by lua5.4 and by
// Python as processes that time themselves, then as a tree built by hand
// here, whose figure is set beside theirs. A run gives `expected` and counts
// `steps`; the figures are nanoseconds per step, reported as `counter`.
class Contest
{
  public:
    Contest(double expected, double steps, const char* counter)
        : m_expected(expected), m_steps(steps), m_counter(counter)
    {
    }

    // `command` prints its CPU seconds and its result.
    void runLua(benchmark::State& state, const std::string& command) { runProcesses(state, command, m_lua); }
    void runPython(benchmark::State& state, const std::string& command) { runProcesses(state, command, m_python); }

    // A Program (whose run() gives the result) made once, checked, then timed
    // in this thread's CPU time; a wrong result skips the benchmark with `wrongResult`.
    template <typename Program>
    void runHere(benchmark::State& state, const char* wrongResult)
    {
        Program program;
        if (program.run() != m_expected)
        {
            state.SkipWithError(wrongResult);
            return;
        }
        const double nanoseconds = measure(
            state,
            [&] {
                const double start = threadSeconds();
                benchmark::DoNotOptimize(program.run());
                return threadSeconds() - start;
            },
            m_steps, m_counter);
        if (m_lua > 0) state.counters["vs_lua"] = nanoseconds / m_lua;
        if (m_python > 0) state.counters["vs_python"] = nanoseconds / m_python;
    }

  private:
    // The command's nanoseconds per step into `nanoseconds`; a failure skips the benchmark.
    void runProcesses(benchmark::State& state, const std::string& command, double& nanoseconds)
    {
        try
        {
            nanoseconds = measure(state, [&] { return processSeconds(command, m_expected); }, m_steps, m_counter);
        }
        catch (const std::exception& e)
        {
            state.SkipWithError(e.what());
        }
    }

    double m_expected;
    double m_steps;
    const char* m_counter;
    // Nanoseconds per step of the contenders run so far.
    double m_lua = 0;
    double m_python = 0;
};

// A program tree built by hand in a test context, and the application
// thread that runs it.
struct HandBuiltProgram
{
    HandBuiltProgram() = default;
    HandBuiltProgram(const HandBuiltProgram&) = delete;
    HandBuiltProgram& operator=(const HandBuiltProgram&) = delete;
    ~HandBuiltProgram()
    {
        delete process;
        delete context;
    }

    // `tree` becomes the program, run by a new application thread.
    void setRoot(QzTest::Node* tree)
    {
        root = tree;
        thread = process->newApplicationThread();
    }

    // Runs the program once; a run-time error throws `failure`.
    void runOnce(const char* failure)
    {
        thread->run(root, true);
        if (thread->uncaughtException) throw std::runtime_error(failure);
    }

    QzTest::TestContext* context = new QzTest::TestContext;
    QzTest::TreeBuilder builder{context};
    QzTest::Process* process = new QzTest::Process(context);
    QzTest::Node* root = nullptr;
    QzTest::Thread* thread = nullptr;
};

} // namespace QzBench

#endif
