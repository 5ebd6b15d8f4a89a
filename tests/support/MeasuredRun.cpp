/*
 * Runs a shell command and collects its output, exit status, run time and peak memory. Standard
 * output and error share one pipe, so the text holds both in the order written.
 */
#include "ZolTest/MeasuredRun.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZolTest {

MeasuredRun runMeasured(const std::string& command)
{
    MeasuredRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // Reads to the end before waiting: a child that filled the pipe would block and never exit if
    // the wait came first.
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child, not of all children so far.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A command ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux counts ru_maxrss in KiB: 51200 becomes 50.
    run.peakMemoryMiB = usage.ru_maxrss / 1024;
    return run;
}

std::string hostConvertCommand(const std::string& in, const std::string& out)
{
    return "ZOL_PLUGIN_PATH=" + std::string(ZOL_PLUGIN_DIR) + " " + std::string(ZOL_BIN_DIR) + "/zolhost convert '" +
           in + "' '" + out + "'";
}

int countLines(const std::string& output, const std::string& prefix)
{
    std::istringstream lines(output);
    // Only a prefix at the very start of a line counts.
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) ++count;
    return count;
}

} // namespace ZolTest
