#ifndef ZOL_TEST_DPXPLUGINHARNESS_H
#define ZOL_TEST_DPXPLUGINHARNESS_H

#include "DPXFixture.h"

#include <PluginLoader.h>
#include <TempDir.h>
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
        if (args)
            setenv("IODPX_ARGS", args, 1);
        else
            unsetenv("IODPX_ARGS");
        loader = std::make_unique<ZolTest::PluginLoader>("fmt_dpx");
        unsetenv("IODPX_ARGS");
        io = loader->object<ZolFB::FrameBufferIO>();
    }

    using Buffers = std::vector<std::unique_ptr<ZolFB::FrameBuffer>>;

    Buffers read(const std::string& path, const ZolFB::FrameBufferIO::StringVector& views = {}) const
    {
        ZolFB::FrameBufferIO::FrameBufferVector raw;
        ZolFB::FrameBufferIO::ReadRequest request;
        request.views = views;
        Buffers owned;
        try
        {
            io->readImages(raw, path, request);
        }
        catch (...)
        {
            for (ZolFB::FrameBuffer* fb : raw) delete fb;
            throw;
        }
        for (ZolFB::FrameBuffer* fb : raw) owned.emplace_back(fb);
        return owned;
    }

    std::string write(const DPXFixture& fixture, const std::string& name = "f.dpx") const
    {
        const std::string path = dir.file(name);
        fixture.write(path);
        return path;
    }

    Buffers read(const DPXFixture& fixture, const ZolFB::FrameBufferIO::StringVector& views = {}) const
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

// The text attribute `name` of `fb`, or "<none>".
inline std::string textAttribute(const ZolFB::FrameBuffer& fb, const std::string& name)
{
    const ZolFB::FBAttribute* a = fb.findAttribute(name);
    return a ? a->valueAsString() : "<none>";
}

#endif
