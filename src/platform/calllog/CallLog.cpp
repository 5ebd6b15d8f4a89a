/*
 * Appends log lines to a file named by the environment, opening and closing it per line under one
 * process-wide mutex.
 */
#include <CallLog/CallLog.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace CallLog {

void append(const char* variable, const std::string& line)
{
    const char* path = std::getenv(variable);
    if (!path || !*path) return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::ofstream(path, std::ios::app) << line << '\n';
}

} // namespace CallLog
