#ifndef ZOL_TEST_JPEGHARNESS_H
#define ZOL_TEST_JPEGHARNESS_H

#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <ZolFB/FrameBufferIO.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// A picture with detail in every block, as ImageMagick's arguments.
extern const char* const testPicture;

// What djpeg decodes from the file: samples top row first (PPM or PGM data);
// `channels` is set to 3 or 1.
std::vector<uint8_t> djpegPixels(const std::string& path, int& channels);

// The buffer's samples top row first (as its orientation says), each pixel
// cut to its first `channels` samples.
std::vector<uint8_t> topFirstSamples(const ZolFB::FrameBuffer& fb, int channels);

// The bytes of a file, and a file of given bytes.
std::vector<uint8_t> fileBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

#endif
