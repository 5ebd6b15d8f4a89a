/*
 * Runs a program as a child process and collects its output through a pipe. launch gives the write
 * end to the child as standard output and closes the parent's copy; the file handle reads the
 * other end until it closes. Path, arguments and output must be set before launch. Output gathers
 * in the handle, so it can be fetched after waitUntilExit too.
 */
#include "Foundation/NSTask.h"

#include "Foundation/NSException.h"
#include "StandIn/Scripting.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

NSFileHandle::~NSFileHandle()
{
    if (m_descriptor >= 0) ::close(m_descriptor);
}

void NSFileHandle::drain()
{
    uint8_t block[4096];
    while (m_descriptor >= 0)
    {
        const ssize_t n = ::read(m_descriptor, block, sizeof block);
        // A signal can interrupt the read before any data comes; that is no end of the output.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        m_read.insert(m_read.end(), block, block + n);
    }
}

NSData* NSFileHandle::readDataToEndOfFile()
{
    drain();
    return NSData::dataWithVector(std::move(m_read));
}

NSPipe* NSPipe::pipe()
{
    int ends[2];
    // O_CLOEXEC keeps both ends out of started programs. The copy that launch makes as standard
    // output lacks the flag, so the child keeps just that one.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw NSException(NSInvalidArgumentException, std::string("no pipe: ") + std::strerror(errno));
    NSPipe* made = new NSPipe();
    made->m_reading = new NSFileHandle();
    made->m_reading->m_descriptor = ends[0];
    made->m_writeDescriptor = ends[1];
    made->autorelease();
    return made;
}

NSPipe::~NSPipe()
{
    if (m_writeDescriptor >= 0) ::close(m_writeDescriptor);
    m_reading->release();
}

NSTask::~NSTask()
{
    if (m_output) m_output->release();
}

void NSTask::setLaunchPath(const NSString* path) { m_path = path ? path->UTF8String() : ""; }

void NSTask::setArguments(const NSArray* arguments)
{
    m_arguments.clear();
    for (NSUInteger i = 0; arguments && i < arguments->count(); ++i)
    {
        const NSString* argument = dynamic_cast<const NSString*>(arguments->objectAtIndex(i));
        if (!argument) throw NSException(NSInvalidArgumentException, "a task argument is not a string");
        m_arguments.push_back(argument->UTF8String());
    }
}

void NSTask::setStandardOutput(NSPipe* pipe)
{
    // Retained first, so setting the pipe already in use does not destroy it.
    if (pipe) pipe->retain();
    if (m_output) m_output->release();
    m_output = pipe;
}

void NSTask::launch()
{
    // With the folder "/tmp/t", "/usr/bin/tool" runs as "/tmp/t/usr/bin/tool"; a relative path
    // stays as given.
    const std::string program = !m_path.empty() && m_path[0] == '/' ? StandIn::root() + m_path : m_path;
    // The pointers lead into program and m_arguments, so neither may change until the spawn
    // returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& argument : m_arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (m_output) posix_spawn_file_actions_adddup2(&actions, m_output->m_writeDescriptor, STDOUT_FILENO);
    // posix_spawn returns the error number itself instead of setting errno.
    const int failed = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (m_output)
    {
        // Only the task writes now: its end closing is the end of the output.
        ::close(m_output->m_writeDescriptor);
        // Tells the pipe's destructor that this end is already closed.
        m_output->m_writeDescriptor = -1;
    }
    if (failed)
    {
        m_pid = -1;
        throw NSException(NSInvalidArgumentException, "launch path not accessible: " + m_path + " (" +
                                                          std::strerror(failed) + ")");
    }
}

void NSTask::waitUntilExit()
{
    if (m_pid < 0) return;
    // Read before waiting: a child that fills the pipe blocks until someone reads, so waiting
    // first could last for ever.
    if (m_output) m_output->m_reading->drain();
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
    // An exit with code 3 gives 3; an end by a signal gives -1.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
}
