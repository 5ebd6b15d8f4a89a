#ifndef MOVIESTDIN_TEST_FIXTURE_H
#define MOVIESTDIN_TEST_FIXTURE_H

#include <ZolTest/PipedStdin.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>
#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieReader.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// mov_stdin loaded as the host loads it, the image registry holding fmt_dpx
// and a small planar test format ("planes"), and a pipe as standard input.
class StdinMovieFixture : public ::testing::Test
{
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    ZolMovie::MovieIO& io() { return *m_loader->object<ZolMovie::MovieIO>(); }
    // Opens a new reader on `name` (the previous one goes first).
    ZolMovie::MovieReader& open(const std::string& name);
    void closeReader();
    // The reader's one picture for `frame`, in the output buffer the fixture
    // keeps across calls (as the host reuses its buffers).
    ZolFB::FrameBuffer& picture(int frame);
    // Asks for `frame` until it is no longer the placeholder (at most 10 s).
    ZolFB::FrameBuffer& arrived(int frame);

    // DPX frames of 64 x 48 made by ffmpeg, one file each, named dpx<n>.
    std::vector<std::string> makeDpxFrames(int count);
    // The file as fmt_dpx reads it.
    std::unique_ptr<ZolFB::FrameBuffer> readDirectly(const std::string& path);
    static std::string fileBytes(const std::string& path);

    ZolTest::TempDir dir;
    std::unique_ptr<ZolTest::PipedStdin> input;

  private:
    std::unique_ptr<ZolTest::PluginLoader> m_loader;
    std::unique_ptr<ZolMovie::MovieReader> m_reader;
    ZolMovie::Movie::FrameBufferVector m_output;
};

bool isPlaceholder(const ZolFB::FrameBuffer& picture);
std::string pixelBytes(const ZolFB::FrameBuffer& plane);

#endif
