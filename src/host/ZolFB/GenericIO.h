#ifndef ZOLFB_GENERICIO_H
#define ZOLFB_GENERICIO_H

#include <ZolFB/FrameBufferIO.h>
#include <string>
#include <vector>

namespace ZolFB {

// The host's image-I/O registry: the plug-in objects of the process, in
// sort-key order, and the loader of image plug-in libraries. All functions
// are thread-safe. Objects stay owned by the registry.
class GenericIO
{
  public:
    using CreateFunction = FrameBufferIO* (*)();
    using DestroyFunction = void (*)(FrameBufferIO*);

    // The first plug-in (by sort key, then registration) with a type of this
    // extension (no dot, any letter case) that has any of `capabilities`; an
    // all-bits mask matches any type. Null when none.
    static FrameBufferIO* findByExtension(const std::string& extension,
                                          unsigned int capabilities = FrameBufferIO::AnyCapability);

    // Registers an object (once); the registry destroys it with `destroy` (or delete).
    static void addPlugin(FrameBufferIO* plugin, DestroyFunction destroy = nullptr);

    // Loads every "fmt_*.so" in the ':'-separated directories (default: the
    // environment variable ZOL_PLUGIN_PATH): dlopen, `create`, register with the
    // library's `destroy`. A library that cannot be loaded, lacks the entry
    // points, or whose `create` returns null or throws is skipped with a
    // "WARNING: " line on standard error. Returns the number of objects added.
    static int loadPlugins(const std::string& directories = std::string());

    // Destroys every object and closes the libraries (also done at exit).
    static void unloadAll();

    // The registered objects in search order.
    static std::vector<FrameBufferIO*> plugins();
};

} // namespace ZolFB

#endif
