#ifndef ZOL_TEST_LOADEDIMAGEPLUGIN_H
#define ZOL_TEST_LOADEDIMAGEPLUGIN_H

#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace ZolTest {

// An image plug-in loaded as the host loads it (dlopen and `create`), with a
// folder for the files a test makes.
struct LoadedImagePlugin
{
    TempDir dir;
    PluginLoader loader;
    ZolFB::FrameBufferIO* io;

    explicit LoadedImagePlugin(const std::string& name) : loader(name), io(loader.object<ZolFB::FrameBufferIO>()) {}
    // With the options variable `variable` set to `args` (null: unset) while
    // the plug-in is created; the variable comes back as it was afterwards.
    LoadedImagePlugin(const std::string& name, const char* variable, const char* args)
        : loader((ScopedEnv(variable, args), name)), io(loader.object<ZolFB::FrameBufferIO>())
    {
    }

    // Writes `bytes` as the file `name` of the folder and returns its path.
    std::string file(const std::string& name, const std::string& bytes) const
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // readImage into a new buffer, as the host's readImages does.
    std::unique_ptr<ZolFB::FrameBuffer> read(const std::string& path,
                                             const ZolFB::FrameBufferIO::ReadRequest& request = {}) const
    {
        auto fb = std::make_unique<ZolFB::FrameBuffer>();
        io->readImage(*fb, path, request);
        return fb;
    }

    ZolFB::FBInfo info(const std::string& path) const
    {
        ZolFB::FBInfo info;
        io->getImageInfo(path, info);
        return info;
    }

    // Reads a damaged file: it must give a partial image ("PartialImage"
    // 1.0) or fail with an IOException that names it.
    void expectPartialOrRefused(const std::string& path) const
    {
        try
        {
            EXPECT_EQ(read(path)->attributeValue<double>("PartialImage"), 1.0);
        }
        catch (const ZolFB::IOException& e)
        {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
};

} // namespace ZolTest

#endif
