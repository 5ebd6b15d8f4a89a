// Scripts as a user runs them, each compiled and run by the release qzrun and
// the same program run by lua5.4 and by /usr/bin/python3, each a whole
// process timed from outside (start-up and compilation included): its
// wall-clock seconds, and its CPU seconds (user and system), which a loaded
// machine disturbs less. Each iteration runs the three in turn, so that a
// change in the machine's load falls on all of them; the figures are the
// medians of the iterations' seconds and their ratios. Every process must
// print the program's result as its last number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Contender
{
    const char* name;
    const char* file;
    const char* program;
    std::string interpreter;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
};

struct Timing
{
    double wall;
    double cpu;
};

// The CPU seconds of every child process waited for so far.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The process's wall-clock and CPU seconds; its output's last number must be the result.
Timing runProcess(const std::string& command, double expected)
{
    const double cpuBefore = childrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start: " + command);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = childrenCpuSeconds() - cpuBefore;
    const size_t last = output.find_last_of(' ', output.find_last_not_of(" \n"));
    const double value = std::strtod(output.c_str() + (last == std::string::npos ? 0 : last + 1), nullptr);
    if (status != 0 || std::fabs(value - expected) > 1e-9 * std::fabs(expected))
        throw std::runtime_error("failed (" + output + "): " + command);
    return {seconds, cpu};
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the contenders side by side, the first being qzrun, and reports their
// medians and qzrun's ratios to the others.
void runSideBySide(benchmark::State& state, std::vector<Contender> contenders, double expected)
{
    char pattern[] = "/tmp/qzprocessXXXXXX";
    const fs::path folder = mkdtemp(pattern);
    for (const Contender& c : contenders)
        std::ofstream(folder / c.file) << c.program;
    try
    {
        for (auto _ : state)
        {
            for (Contender& c : contenders)
            {
                const Timing t = runProcess(c.interpreter + " '" + (folder / c.file).string() + "' 2>&1", expected);
                c.seconds.push_back(t.wall);
                c.cpuSeconds.push_back(t.cpu);
            }
            state.SetIterationTime(contenders[0].seconds.back());
        }
        for (const char* kind : {"wall", "cpu"})
        {
            const bool wall = kind[0] == 'w';
            const double qz = median(wall ? contenders[0].seconds : contenders[0].cpuSeconds);
            const std::string suffix = std::string("_") + kind;
            state.counters["qz_s" + suffix] = qz;
            for (size_t i = 1; i < contenders.size(); ++i)
            {
                const double other = median(wall ? contenders[i].seconds : contenders[i].cpuSeconds);
                state.counters[std::string(contenders[i].name) + "_s" + suffix] = other;
                state.counters["qz_vs_" + std::string(contenders[i].name) + suffix] = other > 0 ? qz / other : 0;
            }
        }
    }
    catch (const std::exception& e)
    {
        state.SkipWithError(e.what());
    }
    fs::remove_all(folder);
}

// 20 million floating additions: the loop machinery.
void BM_AccumulationLoopProcesses(benchmark::State& state)
{
    runSideBySide(
        state,
        {
            {"qz", "loop.qz", "double s = 0.0;\nfor (int i = 0; i < 20000000; i++) s += 0.25;\ns;\n", QZRUN, {}, {}},
            {"lua",
             "loop.lua",
             "local s = 0.0\nfor i = 0, 19999999 do s = s + 0.25 end\nprint(string.format('%.0f', s))\n",
             "lua5.4",
             {},
             {}},
            {"python",
             "loop.py",
             "s = 0.0\nfor i in range(20000000):\n    s += 0.25\nprint('%.0f' % s)\n",
             "/usr/bin/python3",
             {},
             {}},
        },
        5000000);
}

// A million calls of math.sin on varying doubles: calls into a native module.
void BM_MathSinLoopProcesses(benchmark::State& state)
{
    runSideBySide(
        state,
        {
            {"qz",
             "sin.qz",
             "double s = 0.0;\nfor (int i = 0; i < 1000000; i++) s += math.sin(double(i) / 1000);\n"
             "print(\"%.6f\\n\" % s);\n",
             QZRUN,
             {},
             {}},
            {"lua",
             "sin.lua",
             "local s = 0.0\nfor i = 0, 999999 do s = s + math.sin(i / 1000) end\nprint(string.format('%.6f', s))\n",
             "lua5.4",
             {},
             {}},
            {"python",
             "sin.py",
             "import math\ns = 0.0\nfor i in range(1000000):\n    s += math.sin(i / 1000)\nprint('%.6f' % s)\n",
             "/usr/bin/python3",
             {},
             {}},
        },
        437.207447);
}

// Recursive fib(30): 2,692,537 calls of a function defined in the script.
void BM_FibProcesses(benchmark::State& state)
{
    runSideBySide(
        state,
        {
            {"qz",
             "fib.qz",
             "function: fib(int; int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
             "print(\"%d\\n\" % fib(30));\n",
             QZRUN,
             {},
             {}},
            {"lua",
             "fib.lua",
             "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
             "print(fib(30))\n",
             "lua5.4",
             {},
             {}},
            {"python",
             "fib.py",
             "def fib(n):\n    if n < 2:\n        return n\n    return fib(n - 1) + fib(n - 2)\nprint(fib(30))\n",
             "/usr/bin/python3",
             {},
             {}},
        },
        832040);
}

// Empty programs: each process's start-up and exit.
void BM_EmptyScriptProcesses(benchmark::State& state)
{
    runSideBySide(state,
                  {
                      {"qz", "empty.qz", "", QZRUN, {}, {}},
                      {"lua", "empty.lua", "", "lua5.4", {}, {}},
                      {"python", "empty.py", "", "/usr/bin/python3", {}, {}},
                  },
                  0);
}

// A generated module of 2,000 functions, loaded by a script from its archive
// beside the same module compiled from its source, each a whole process.
void BM_ArchivedModuleProcesses(benchmark::State& state)
{
    constexpr int functions = 2000;
    char pattern[] = "/tmp/qzmoduleXXXXXX";
    const fs::path folder = mkdtemp(pattern);
    std::string module = "module: m {\n";
    for (int i = 0; i < functions; ++i)
        module += "function: f" + std::to_string(i) + " (int; int x) { return x * 3 + " + std::to_string(i) + "; }\n";
    module += "}\n";
    for (const char* kind : {"archived", "source"})
    {
        fs::create_directories(folder / kind);
        std::ofstream(folder / kind / "m.qz") << module;
    }
    const std::string archived = "QZ_MODULE_PATH='" + (folder / "archived").string() + "' " QZRUN;
    const std::string source = "QZ_MODULE_PATH='" + (folder / "source").string() + "' " QZRUN;
    if (std::system((archived + " --compile-modules -e 'require m;' > /dev/null").c_str()) != 0 ||
        !fs::exists(folder / "archived" / "m.qzc"))
        state.SkipWithError("the module's archive was not written");
    else
    {
        const std::string script = "require m;\nprint(\"%d\\n\" % m.f1999(1));\n";
        runSideBySide(state, {{"qz", "use.qz", script.c_str(), archived, {}, {}},
                              {"source", "use.qz", script.c_str(), source, {}, {}}},
                      2002);
    }
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(BM_AccumulationLoopProcesses)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MathSinLoopProcesses)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FibProcesses)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyScriptProcesses)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchivedModuleProcesses)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);
