/*
 * Drives the plug-in through its FrameBufferIO interface on files in a temporary folder. The
 * fixture overloads of read() and info() first write the fixture, then pass its path on. They
 * reuse the name f.dpx, so a later call replaces the earlier file.
 */
#ifndef ZOL_TEST_DPXPLUGINHARNESS_H
#define ZOL_TEST_DPXPLUGINHARNESS_H

#include "DPXFixture.h"

#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>

#include <cstdlib>
#include <memory>
#include <vector>

// fmt_dpx loaded as the host loads it, with a folder for fixtures.
struct DPXPluginHarness
{
    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PluginLoader> loader;
    ZolFB::FrameBufferIO* io = nullptr;

    explicit DPXPluginHarness(const char* args = nullptr)
    {
        // This guard ends with the constructor, so the options have to be read while the plug-in
        // loads.
        const ZolTest::ScopedEnv options("IODPX_ARGS", args);
        loader = std::make_unique<ZolTest::PluginLoader>("fmt_dpx");
        // The pointer comes from the loader and is not deleted here, so use it while the harness
        // lives.
        io = loader->object<ZolFB::FrameBufferIO>();
    }

    ZolTest::OwnedFrameBuffers read(const std::string& path, const ZolFB::FrameBufferIO::StringVector& views = {}) const
    {
        ZolFB::FrameBufferIO::ReadRequest request;
        request.views = views;
        return ZolTest::readImages(*io, path, request);
    }

    std::string write(const DPXFixture& fixture, const std::string& name = "f.dpx") const
    {
        const std::string path = dir.file(name);
        fixture.write(path);
        return path;
    }

    ZolTest::OwnedFrameBuffers read(const DPXFixture& fixture, const ZolFB::FrameBufferIO::StringVector& views = {}) const
    {
        return read(write(fixture), views);
    }

    ZolFB::FBInfo info(const DPXFixture& fixture) const
    {
        ZolFB::FBInfo info;
        io->getImageInfo(write(fixture), info);
        return info;
    }
};

#endif
