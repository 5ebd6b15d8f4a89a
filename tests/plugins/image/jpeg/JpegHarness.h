#ifndef ZOL_TEST_JPEGHARNESS_H
#define ZOL_TEST_JPEGHARNESS_H

#include "JpegFiles.h"

#include <ZolTest/LoadedImagePlugin.h>

#include <ZolFB/FrameBufferIO.h>

#include <memory>
#include <string>

// fmt_jpeg loaded as the host loads it (IOJPEG_ARGS set to `args`), with a folder for fixtures.
struct JpegHarness : ZolTest::LoadedImagePlugin
{
    explicit JpegHarness(const char* args = nullptr) : LoadedImagePlugin("fmt_jpeg", "IOJPEG_ARGS", args) {}

    // Reads with the given I/O method (0: stdio, else the host's file stream).
    std::unique_ptr<ZolFB::FrameBuffer> read(const std::string& path, int ioMethod = 0) const
    {
        io->setIntAttribute("ioMethod", ioMethod);
        return LoadedImagePlugin::read(path);
    }

    // A file ImageMagick makes with `arguments` (its image and settings) in the fixture folder.
    std::string convert(const std::string& name, const std::string& arguments) const;
};

#endif
