#include "CFString.h"
#include "CFURL.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <string>

struct __CFBundle : __CFType
{
    explicit __CFBundle(std::string folder) : path(std::move(folder)) {}
    const std::string path;
    std::once_flag loaded;
    // Stays loaded for the life of the process, even after the bundle object goes, as a framework's code does.
    void* library = nullptr;
};

namespace {

// Where an absolute path is found: under the stand-in's root when one is set.
std::string resolved(const std::string& path)
{
    const char* root = std::getenv("COREFOUNDATION_STANDIN_ROOT");
    return root && !path.empty() && path[0] == '/' ? root + path : path;
}

// "/a/Name.framework" -> "Name".
std::string libraryName(const std::string& folder)
{
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    if (!bundleURL) return nullptr;
    const std::string folder = resolved(bundleURL->path);
    struct stat info{};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    return new __CFBundle(folder);
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    if (!bundle || !functionName) return nullptr;
    std::call_once(bundle->loaded, [bundle] {
        bundle->library = dlopen((bundle->path + "/" + libraryName(bundle->path)).c_str(), RTLD_NOW | RTLD_LOCAL);
    });
    return bundle->library ? dlsym(bundle->library, functionName->text.c_str()) : nullptr;
}
