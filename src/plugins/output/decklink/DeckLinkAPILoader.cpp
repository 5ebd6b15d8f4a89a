/*
 * Finds the driver's iterator factory in the installed macOS framework at run time, so the plug-in
 * can load on a machine without it. The lookup runs once per process and its result, null
 * included, serves later calls.
 */
#include "DeckLinkAPILoader.h"

#include <mutex>

namespace BmdOutput {

namespace {

using CreateIteratorFunction = IDeckLinkIterator* (*)();

const char* const frameworkPath = "/Library/Frameworks/DeckLinkAPI.framework";
const char* const iteratorEntry = "CreateDeckLinkIteratorInstance_0004";

CreateIteratorFunction loadFramework()
{
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, frameworkPath, kCFStringEncodingMacRoman);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    CFBundleRef bundle = url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
    if (url) CFRelease(url);
    if (!bundle) return nullptr;
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, iteratorEntry, kCFStringEncodingMacRoman);
    // The lookup also loads the bundle's executable if needed, and gives null for a name it
    // doesn't export.
    void* entry = CFBundleGetFunctionPointerForName(bundle, name);
    CFRelease(name);
    // The framework's code stays loaded once the bundle object goes.
    CFRelease(bundle);
    return reinterpret_cast<CreateIteratorFunction>(entry);
}

} // namespace

IDeckLinkIterator* CreateDeckLinkIteratorInstance()
{
    static std::once_flag loaded;
    static CreateIteratorFunction create = nullptr;
    // Concurrent first callers wait here for one load; a failed one is not retried.
    std::call_once(loaded, [] { create = loadFramework(); });
    return create ? create() : nullptr;
}

} // namespace BmdOutput
