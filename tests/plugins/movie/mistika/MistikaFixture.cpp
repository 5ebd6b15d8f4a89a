/*
 * Drives the plug-in and a Python script for the Mistika tests: the script writes movies and
 * computes the pixels expected of them, the plug-in reads them, and both sides end as plain byte
 * vectors to compare. The plug-in is loaded on first use unless a test loads it earlier with
 * options. Readers come from the loaded plug-in and must be gone before it is loaded again or torn
 * down.
 */
#include "MistikaFixture.h"

#include <ZolMovie/Exception.h>
#include <ZolTest/FileBytes.h>
#include <ZolTest/MovieFrames.h>
#include <ZolTest/MessageOf.h>
#include <ZolTest/ScopedEnv.h>

#include <cstring>

// Runs after the test body's own readers and frames are destroyed, so their code is still loaded
// while they go.
void MistikaFixture::TearDown() { m_loader.reset(); }

void MistikaFixture::load(const char* options)
{
    m_loader.reset();
    // Set only until this function returns, so the plug-in has to read it while loading.
    const ZolTest::ScopedEnv variable("MOVIEMISTIKA_ARGS", options);
    m_loader = std::make_unique<ZolTest::PluginLoader>("mov_mistika");
}

ZolMovie::MovieIO& MistikaFixture::io()
{
    if (!m_loader) load();
    return *m_loader->object<ZolMovie::MovieIO>();
}

std::string MistikaFixture::movie(const std::string& name, const std::string& keys)
{
    const std::string path = file(name);
    runScript("write '" + path + "' " + keys);
    return path;
}

// When the open throws, the unique_ptr frees the reader on the way out.
std::unique_ptr<ZolMovie::MovieReader> MistikaFixture::open(const std::string& path)
{
    std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
    reader->open(path);
    return reader;
}

std::string MistikaFixture::openFailure(const std::string& path)
{
    return ZolTest::messageOf<ZolMovie::IOException>([&] { open(path); });
}

std::unique_ptr<ZolFB::FrameBuffer> MistikaFixture::frame(ZolMovie::MovieReader& reader, int frame)
{
    ZolTest::OwnedFrameBuffers buffers = ZolTest::readFrame(reader, frame);
    EXPECT_EQ(buffers.size(), 1u);
    return buffers.empty() ? nullptr : std::move(buffers.front());
}

void runScript(const std::string& words)
{
    const std::string command = "python3 '" MISTIKA_MOVIE "' " + words;
    // ASSERT needs a void function and leaves only this one: the caller carries on with the
    // failure recorded.
    ASSERT_EQ(ZolTest::run(command), 0) << command;
}

std::vector<unsigned char> expectedPixels(const std::string& format, int width, int height, int index,
                                          const std::string& scratch)
{
    const std::string path = scratch + "/expected-" + format;
    runScript("expect '" + path + "' format=" + format + " width=" + std::to_string(width) +
              " height=" + std::to_string(height) + " index=" + std::to_string(index));
    return ZolTest::readFileBytes(path);
}

std::vector<unsigned char> pixelBytes(const ZolFB::FrameBuffer& fb)
{
    std::vector<unsigned char> bytes;
    for (const ZolFB::FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
    {
        // Counts pixels only, so padding at a row's end never enters the comparison.
        const size_t row = size_t(plane->width()) * plane->bytesPerPixel();
        for (int y = 0; y < plane->height(); ++y)
        {
            const unsigned char* line = plane->scanline<unsigned char>(y);
            bytes.insert(bytes.end(), line, line + row);
        }
    }
    return bytes;
}
