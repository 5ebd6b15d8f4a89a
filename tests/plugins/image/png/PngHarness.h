#ifndef ZOL_TEST_PNGHARNESS_H
#define ZOL_TEST_PNGHARNESS_H

#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// fmt_png loaded as the host loads it, with a folder for fixtures.
struct PngHarness
{
    ZolTest::TempDir dir;
    ZolTest::PluginLoader loader{"fmt_png"};
    ZolFB::FrameBufferIO* io = loader.object<ZolFB::FrameBufferIO>();

    std::unique_ptr<ZolFB::FrameBuffer> read(const std::string& path) const
    {
        auto fb = std::make_unique<ZolFB::FrameBuffer>();
        io->readImage(*fb, path, {});
        return fb;
    }
};

// The file's pixels as libpng's simplified API gives them, 8 bits per sample,
// in the layout of `channels` (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA), top row first.
std::vector<uint8_t> simplifiedRead(const std::string& path, int channels);

#endif
