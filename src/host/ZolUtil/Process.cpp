/*
 * Gives the process number and names the calling thread.
 */
#include "ZolUtil/Process.h"

#include <pthread.h>
#include <string>
#include <unistd.h>

namespace ZolUtil {

int processID()
{
    return static_cast<int>(::getpid());
}

void setThreadName(const char* name)
{
    if (!name) return;
    // Linux rejects thread names longer than 15 characters plus the terminator.
    const std::string shortened = std::string(name).substr(0, 15);
    ::pthread_setname_np(::pthread_self(), shortened.c_str());
}

} // namespace ZolUtil
