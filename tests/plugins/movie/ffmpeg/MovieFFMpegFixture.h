#ifndef MOVIEFFMPEG_TEST_FIXTURE_H
#define MOVIEFFMPEG_TEST_FIXTURE_H

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>
#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieInfo.h>
#include <ZolMovie/MovieReader.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The plug-in loaded as the host loads it (create, then init), a scratch
// folder, and movies made there with the ffmpeg tool.
class MovieFFMpegFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    ZolMovie::MovieIO& io() { return *m_loader->object<ZolMovie::MovieIO>(); }
    ZolTest::PluginLoader& loader() { return *m_loader; }

    // Runs "ffmpeg -v error -y <arguments> <dir>/<name>" and returns the path.
    std::string makeMovie(const std::string& name, const std::string& arguments);
    std::string file(const std::string& name) const { return m_dir.file(name); }

    ZolMovie::MovieInfo info(const std::string& path);
    // The one picture `reader` gives for `frame` (null, with a failure, when not exactly one).
    std::unique_ptr<ZolFB::FrameBuffer> pictureAt(ZolMovie::MovieReader& reader, int frame);

  private:
    ZolTest::TempDir m_dir;
    std::unique_ptr<ZolTest::PluginLoader> m_loader;
};

// A copy of the file at `path` whose first box of type `type` is changed by
// `edit`, given the offset of the box's size field.
std::string editBox(const std::string& path, const std::string& copy, const std::string& type,
                    const std::function<void(std::string& bytes, size_t box)>& edit);
void putBigEndian(std::string& bytes, size_t at, uint64_t value, int width);

// Attribute texts, as the tests compare them.
using ZolTest::attributeText;
using ZolTest::noAttribute;

// The samples of every plane, row by row without padding, as ffmpeg's rawvideo writes them.
std::string planeBytes(const ZolFB::FrameBuffer* picture);

// What ffprobe reports for one entry of a stream ("stream=width").
std::string probe(const std::string& path, const std::string& entry, const std::string& stream = "v:0");

#endif
