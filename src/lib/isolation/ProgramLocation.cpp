/*
 * Finds the folder of the program or library that contains a given address, and locates a helper
 * program relative to such a folder.
 */
#include "ZolIsolation/ProgramLocation.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace ZolIsolation {

namespace {

// The loaded object's path; the main program's is the name it was started
// by, so its own link is read instead.
std::string objectPath(const Dl_info& object)
{
    Dl_info program{};
    // AT_PHDR is the address of the main program's headers in memory, so looking it up yields the
    // main program's load base to compare with.
    const void* programHeaders = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    char path[PATH_MAX];
    if (dladdr(programHeaders, &program) && program.dli_fbase == object.dli_fbase)
    {
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        // readlink does not terminate the string, so its length is passed on.
        if (length > 0) return std::string(path, size_t(length));
    }
    return realpath(object.dli_fname, path) ? path : object.dli_fname;
}

} // namespace

std::string objectFolder(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return ".";
    const std::string object = objectPath(info);
    const size_t slash = object.rfind('/');
    // "/a/b/lib.so" gives "/a/b".
    return slash == std::string::npos ? "." : object.substr(0, slash);
}

std::string programBeside(const std::string& folder, const std::string& name)
{
    const std::string beside = folder + "/" + name;
    const std::string inPlugins = folder + "/../plugins/" + name;
    // If neither file is executable, the path beside the folder is returned anyway.
    if (access(beside.c_str(), X_OK) != 0 && access(inPlugins.c_str(), X_OK) == 0) return inPlugins;
    return beside;
}

} // namespace ZolIsolation
