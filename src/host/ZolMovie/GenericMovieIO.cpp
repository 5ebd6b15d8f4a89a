/*
 * Keeps one process-wide plug-in registry and forwards each static call to it, so callers share
 * the same set of movie plug-ins.
 */
#include <ZolMovie/GenericMovieIO.h>
#include <ZolUtil/PluginRegistry.h>

namespace ZolMovie {

namespace {

void start(MovieIO* plugin, const std::string& path)
{
    // The path goes in first so that init() can already read pluginPath().
    plugin->setPluginPath(path);
    plugin->init();
}

ZolUtil::PluginRegistry<MovieIO>& registry()
{
    // Built on first use, so even code running during static initialisation finds it ready.
    static ZolUtil::PluginRegistry<MovieIO> instance("mov_", "movie", start);
    return instance;
}

} // namespace

MovieIO* GenericMovieIO::findByExtension(const std::string& extension, unsigned int capabilities)
{
    return registry().find(extension, capabilities);
}

void GenericMovieIO::addPlugin(MovieIO* plugin, DestroyFunction destroy) { registry().add(plugin, destroy); }

int GenericMovieIO::loadPlugins(const std::string& directories) { return registry().load(directories); }

void GenericMovieIO::unloadAll() { registry().unloadAll(); }

std::vector<MovieIO*> GenericMovieIO::plugins() { return registry().plugins(); }

} // namespace ZolMovie
