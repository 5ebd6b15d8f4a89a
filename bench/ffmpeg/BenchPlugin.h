#ifndef BENCH_FFMPEG_BENCHPLUGIN_H
#define BENCH_FFMPEG_BENCHPLUGIN_H

#include <ZolMovie/MovieIO.h>
#include <ZolTest/PluginLoader.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace Bench {

// Codec threads on both sides of every comparison.
const int threads = 4;
const int frames = 240;

// The movie plug-in, loaded once as the host loads it.
struct Plugin
{
    Plugin()
    {
        setenv("MOVIEFFMPEG_ARGS", ("--codecThreads=" + std::to_string(threads)).c_str(), 1);
        loader = std::make_unique<ZolTest::PluginLoader>("mov_ffmpeg");
        io = loader->object<ZolMovie::MovieIO>();
        io->init();
    }
    std::unique_ptr<ZolTest::PluginLoader> loader;
    ZolMovie::MovieIO* io = nullptr;
};

inline Plugin& plugin()
{
    static Plugin p;
    return p;
}

inline void run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

} // namespace Bench

#endif
