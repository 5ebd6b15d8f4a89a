#ifndef ZOL_TEST_IMAGEPLUGINHARNESS_H
#define ZOL_TEST_IMAGEPLUGINHARNESS_H

#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>

#include <memory>
#include <string>

namespace ZolTest {

// An image plug-in loaded as the host loads it (its options variable set to
// `args` while it loads; null leaves it unset), with a folder for fixtures.
struct ImagePluginHarness
{
    TempDir dir;
    std::unique_ptr<PluginLoader> loader;
    ZolFB::FrameBufferIO* io = nullptr;

    ImagePluginHarness(const char* plugin, const char* variable, const char* args)
    {
        const ScopedEnv options(variable, args);
        loader = std::make_unique<PluginLoader>(plugin);
        io = loader->object<ZolFB::FrameBufferIO>();
    }

    // readImage into a new buffer.
    std::unique_ptr<ZolFB::FrameBuffer> read(const std::string& path) const
    {
        auto fb = std::make_unique<ZolFB::FrameBuffer>();
        io->readImage(*fb, path, {});
        return fb;
    }

    ZolFB::FBInfo info(const std::string& path) const
    {
        ZolFB::FBInfo info;
        io->getImageInfo(path, info);
        return info;
    }
};

} // namespace ZolTest

#endif
