/*
 * Starts a program with a socket as its standard input and its output discarded, and makes sure it
 * is killed and reaped when the owning object goes away.
 */
#include "ZolIsolation/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ZolIsolation {

namespace {

// posix_spawn's attributes and file actions, released on every way out.
struct SpawnSetup
{
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, int socket)
{
    // A socket that is already 0, 1 or 2 would be overwritten or, duplicated
    // onto itself, keep its close-on-exec flag: move it out of the way.
    int source = socket;
    if (socket <= STDERR_FILENO && (source = fcntl(socket, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)) < 0)
        throw std::system_error(errno, std::generic_category(), "fcntl");

    SpawnSetup setup;
    // The child starts with no signal blocked and all of them at their default action, whatever
    // this process has blocked or ignored.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The order matters: the socket is duplicated onto descriptor 0 before everything above 2 is
    // closed, its source included. The duplicate does not carry the close-on-exec flag.
    posix_spawn_file_actions_adddup2(&setup.actions, source, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int error = posix_spawn(&m_pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    // Closes only the copy made above; the caller's socket stays open.
    if (source != socket) close(source);
    // posix_spawn returns its error number. Throwing here means the destructor does not run, so no
    // kill is sent to an unset process id.
    if (error != 0) throw std::system_error(error, std::generic_category());
}

ChildProcess::~ChildProcess() { kill(); }

ChildProcess::End ChildProcess::kill()
{
    // After reaping, the system may give the id to another process, so it must not be signalled
    // again.
    if (m_reaped) return m_end;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t reaped;
    do
        reaped = waitpid(m_pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    m_reaped = true;
    if (reaped == m_pid)
        m_end = WIFSIGNALED(status) ? End{true, WTERMSIG(status)} : End{false, WEXITSTATUS(status)};
    return m_end;
}

} // namespace ZolIsolation
