/*
 * Forwards the static plug-in functions to one process-wide registry, which is set up with the
 * library name prefix "fmt_" and the label "image".
 */
#include <ZolFB/GenericIO.h>
#include <ZolUtil/PluginRegistry.h>

namespace ZolFB {

namespace {

ZolUtil::PluginRegistry<FrameBufferIO>& registry()
{
    // Built on the first call, which C++ makes thread-safe, so plug-ins can register during static
    // initialization in any order.
    static ZolUtil::PluginRegistry<FrameBufferIO> instance("fmt_", "image");
    return instance;
}

} // namespace

FrameBufferIO* GenericIO::findByExtension(const std::string& extension, unsigned int capabilities)
{
    return registry().find(extension, capabilities);
}

void GenericIO::addPlugin(FrameBufferIO* plugin, DestroyFunction destroy) { registry().add(plugin, destroy); }

int GenericIO::loadPlugins(const std::string& directories) { return registry().load(directories); }

void GenericIO::unloadAll() { registry().unloadAll(); }

std::vector<FrameBufferIO*> GenericIO::plugins() { return registry().plugins(); }

} // namespace ZolFB
