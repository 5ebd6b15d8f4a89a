#ifndef ZOL_TEST_JPEGHARNESS_H
#define ZOL_TEST_JPEGHARNESS_H

#include "JpegFiles.h"

#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>

#include <memory>
#include <string>

// fmt_jpeg loaded as the host loads it (IOJPEG_ARGS set to `args`), with a folder for fixtures.
struct JpegHarness
{
    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PluginLoader> loader;
    ZolFB::FrameBufferIO* io = nullptr;

    explicit JpegHarness(const char* args = nullptr)
    {
        const ZolTest::ScopedEnv options("IOJPEG_ARGS", args);
        loader = std::make_unique<ZolTest::PluginLoader>("fmt_jpeg");
        io = loader->object<ZolFB::FrameBufferIO>();
    }

    // Reads with the given I/O method (0: stdio, else the host's file stream).
    std::unique_ptr<ZolFB::FrameBuffer> read(const std::string& path, int ioMethod = 0) const
    {
        io->setIntAttribute("ioMethod", ioMethod);
        auto fb = std::make_unique<ZolFB::FrameBuffer>();
        io->readImage(*fb, path, {});
        return fb;
    }

    // A file ImageMagick makes with `arguments` (its image and settings) in the fixture folder.
    std::string convert(const std::string& name, const std::string& arguments) const;
};

#endif
