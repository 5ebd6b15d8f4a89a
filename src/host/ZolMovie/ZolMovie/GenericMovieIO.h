#ifndef ZOLMOVIE_GENERICMOVIEIO_H
#define ZOLMOVIE_GENERICMOVIEIO_H

#include <ZolMovie/MovieIO.h>
#include <string>
#include <vector>

namespace ZolMovie {

// The host's movie-I/O registry: the movie plug-in objects of the process in
// sort-key order, and the loader of movie plug-in libraries ("mov_*.so").
// A loaded object gets its library's path and then init(), before anything
// else. Objects stay owned by the registry.
class GenericMovieIO
{
  public:
    using DestroyFunction = void (*)(MovieIO*);

    static MovieIO* findByExtension(const std::string& extension,
                                    unsigned int capabilities = MovieIO::AnyCapability);
    static void addPlugin(MovieIO* plugin, DestroyFunction destroy = nullptr);
    // ':'-separated directories; default: the environment variable ZOL_PLUGIN_PATH.
    static int loadPlugins(const std::string& directories = std::string());
    static void unloadAll();
    static std::vector<MovieIO*> plugins();
};

} // namespace ZolMovie

#endif
