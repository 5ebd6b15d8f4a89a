/*
 * Loads the RED plug-in in the host's order and gives the tests clips, readers, frames and the SDK
 * call log to check against. A Python script makes both the clips and the expected pixels, so a
 * test compares the plug-in's decoded bytes with an independent calculation. load() must come
 * before io() or open(), as nothing here loads the plug-in on demand.
 */
#include "R3DFixture.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/MovieFrames.h>

#include <fstream>
#include <iterator>

void R3DFixture::load(const char* args, const std::string* pluginPath)
{
    m_loader.reset();
    // Lives to the end of the function, so it covers both the creation of the plug-in and init().
    ZolTest::ScopedEnv variable("MOVIER3D_ARGS", args);
    m_loader = std::make_unique<ZolTest::PluginLoader>("mov_r3d");
    m_io = m_loader->object<ZolMovie::MovieIO>();
    // The path has to be stored before init(), which may depend on it.
    m_io->setPluginPath(pluginPath ? *pluginPath : ZolTest::pluginPath("mov_r3d"));
    m_io->init();
}

std::string R3DFixture::clip(const std::string& name, const std::string& options)
{
    const std::string path = dir.file(name);
    const std::string command = "python3 " R3D_CLIP_SCRIPT " clip '" + path + "' " + options;
    EXPECT_EQ(ZolTest::run(command), 0) << command;
    return path;
}

std::string R3DFixture::expectedPixels(const std::string& options)
{
    // One file serves each call and is overwritten, so the bytes are read back at once.
    const std::string path = dir.file("expected.bin");
    const std::string command = "python3 " R3D_CLIP_SCRIPT " pixels '" + path + "' " + options;
    EXPECT_EQ(ZolTest::run(command), 0) << command;
    const auto bytes = ZolTest::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<ZolMovie::MovieReader> R3DFixture::open(const std::string& path)
{
    std::unique_ptr<ZolMovie::MovieReader> reader(m_io->movieReader());
    // A plug-in that gives no reader leads to a null result, which the test can check.
    if (reader) reader->open(path);
    return reader;
}

std::unique_ptr<ZolFB::FrameBuffer> R3DFixture::frame(ZolMovie::MovieReader& reader, int number)
{
    ZolTest::OwnedFrameBuffers buffers = ZolTest::readFrame(reader, number);
    EXPECT_EQ(buffers.size(), 1u);
    return buffers.empty() ? nullptr : std::move(buffers.front());
}

std::string R3DFixture::calls() const
{
    std::ifstream in(m_log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string decodedBytes(const ZolFB::FrameBuffer& fb)
{
    std::string bytes;
    for (const ZolFB::FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
    {
        // Leaves out row padding, so the bytes match the script's tightly packed rows.
        const size_t rowBytes = size_t(plane->width()) * plane->bytesPerPixel();
        for (int y = 0; y < plane->height(); ++y)
            bytes.append(plane->scanline<char>(y), rowBytes);
    }
    return bytes;
}
