// Start and end of the SDK: loading the run-time decoder library, and the call log.
#include "Decoder.h"

#include <CallLog/CallLog.h>
#include <R3DSDK/R3DSDK.h>

#include <dlfcn.h>

#include <mutex>

namespace R3DSDK {

namespace {

// handle and level change together under the mutex: both set after a successful load, both null
// otherwise.
struct Library
{
    std::mutex mutex;
    void* handle = nullptr;
    LevelFunction level = nullptr;
};

Library& library()
{
    static Library instance;
    return instance;
}

} // namespace

// The pointer is good until FinalizeSdk closes the library.
LevelFunction decoderLevel()
{
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    return lib.level;
}

void logCall(const std::string& line) { CallLog::append("R3DSDK_CALL_LOG", line); }

InitializeStatus InitializeSdk(const char* directory, unsigned int flags)
{
    Library& lib = library();
    InitializeStatus status = ISInitializeOK;
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        // A second start keeps the library already loaded, whatever directory it names;
        // FinalizeSdk must come first to switch.
        if (lib.handle)
            status = ISAlreadyInitialized;
        else if (!directory || flags != 0)
            status = ISLibraryNotFound;
        else if (void* handle = dlopen((std::string(directory) + "/REDR3D.so").c_str(), RTLD_NOW | RTLD_LOCAL))
        {
            if (auto level = reinterpret_cast<LevelFunction>(dlsym(handle, "redr3d_level")))
            {
                lib.handle = handle;
                lib.level = level;
            }
            else
            {
                // lib is still untouched here, so a later call can try again.
                dlclose(handle);
                status = ISLibraryDamaged;
            }
        }
        else
            status = ISLibraryNotFound;
    }
    // Logged after the inner scope has released the mutex, so writing the log does not hold up
    // decoderLevel().
    logCall("InitializeSdk directory=" + std::string(directory ? directory : "(null)") +
            " status=" + std::to_string(status));
    return status;
}

void FinalizeSdk()
{
    Library& lib = library();
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        // Without a loaded library this changes nothing, and the call is logged all the same.
        if (lib.handle) dlclose(lib.handle);
        lib.handle = nullptr;
        lib.level = nullptr;
    }
    logCall("FinalizeSdk");
}

} // namespace R3DSDK
