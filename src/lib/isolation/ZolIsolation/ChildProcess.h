#ifndef ZOLISOLATION_CHILDPROCESS_H
#define ZOLISOLATION_CHILDPROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

namespace ZolIsolation {

// A program started with posix_spawn, never a bare fork: safe inside a
// threaded host. The child gets `socket` as its standard input, /dev/null as
// its standard output and error, no other descriptor, default signal
// dispositions and an empty signal mask. The object kills and reaps it.
class ChildProcess
{
  public:
    // How the process ended.
    struct End
    {
        bool signalled; // else it exited
        int value;      // the signal or the exit status; -1: unknown (reaped elsewhere)
    };

    // Throws std::system_error when the program cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, int socket);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Kills it (SIGKILL) unless it has already ended, reaps it and says how
    // it ended: a process that had ended keeps its own end.
    End kill();

  private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    End m_end{false, -1};
};

} // namespace ZolIsolation

#endif
