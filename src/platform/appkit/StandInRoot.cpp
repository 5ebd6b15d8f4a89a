/*
 * Provides the script folder, its line files and the clock. The folder variable is read at each
 * call and picks the mode: when set, time is a counter that only wait moves; when unset or empty,
 * time is real and wait sleeps.
 */
#include "StandIn/Scripting.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace StandIn {

namespace {

std::mutex clockMutex;
// Guarded by clockMutex and shared by all threads; after wait(2) on a fresh clock, now gives 2 at
// once.
double virtualSeconds = 0.0;

const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

} // namespace

std::string root()
{
    const char* folder = std::getenv("APPKIT_STANDIN_ROOT");
    return folder ? folder : "";
}

std::vector<std::string> readLines(const std::string& name)
{
    std::vector<std::string> lines;
    if (root().empty()) return lines;
    std::ifstream in(root() + "/" + name);
    // A missing file fails at the first getline and gives no lines; empty lines are dropped.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

void appendLine(const std::string& name, const std::string& line)
{
    if (root().empty()) return;
    // The temporary stream closes at the end of the statement, so the line can be read back right
    // after the call.
    std::ofstream(root() + "/" + name, std::ios::app) << line << '\n';
}

double now()
{
    if (!root().empty())
    {
        const std::lock_guard<std::mutex> lock(clockMutex);
        return virtualSeconds;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void wait(double seconds)
{
    // Also keeps the virtual clock from running backwards.
    if (seconds <= 0) return;
    if (!root().empty())
    {
        const std::lock_guard<std::mutex> lock(clockMutex);
        virtualSeconds += seconds;
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace StandIn
