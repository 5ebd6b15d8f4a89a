/*
 * Starts the host's helper program on one folder and blocks until that child process ends.
 */
#include "RegistrationTool.h"

#include "ZolApp/Bundle.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <cerrno>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Xq {

void registerImageFormats(const QString& directory)
{
    const std::string program =
        ZolApp::Bundle::m_mainBundle ? ZolApp::Bundle::m_mainBundle->executablePath("makeFBIOformats") : "";
    const std::string folder = ZolQtCoreUtil::UTF8::qconvert(directory);
    // posix_spawn takes pointers to non-const characters, so argv points into these copies, which
    // must outlive the call.
    std::string argument0 = program;
    std::string argument1 = folder;
    char* argv[] = {argument0.data(), argument1.data(), nullptr};
    pid_t child;
    // The empty path is tested first, and a failed start returns, so waitpid below always has a
    // valid child.
    if (program.empty() || ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    {
        std::cerr << "ERROR: executing command " << program << " " << folder << std::endl;
        return;
    }
    int status;
    // A signal can interrupt the wait; giving up then would leave the ended child unreaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
}

} // namespace Xq
