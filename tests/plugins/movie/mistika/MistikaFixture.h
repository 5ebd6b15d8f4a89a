#ifndef MOVIEMISTIKA_TEST_FIXTURE_H
#define MOVIEMISTIKA_TEST_FIXTURE_H

#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieReader.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The plug-in loaded as the host loads it, with MOVIEMISTIKA_ARGS as given
// (null: unset), and a scratch folder for movies made by mistika_movie.py.
class MistikaFixture : public ::testing::Test
{
  protected:
    void TearDown() override;

    // Loads the plug-in (again) with that option variable.
    void load(const char* options = nullptr);
    ZolMovie::MovieIO& io();

    // Writes <scratch>/<name> with mistika_movie.py's "write" keys ("order=big tc=1001").
    std::string movie(const std::string& name, const std::string& keys = "");
    // A reader of the plug-in opened on `path` (the open's exception leaves).
    std::unique_ptr<ZolMovie::MovieReader> open(const std::string& path);
    // The ZolMovie::IOException message of opening `path`, or ZolTest::noException.
    std::string openFailure(const std::string& path);
    // The one frame buffer `reader` gives for `frame`.
    std::unique_ptr<ZolFB::FrameBuffer> frame(ZolMovie::MovieReader& reader, int frame);

    std::string file(const std::string& name) const { return m_dir.file(name); }

  private:
    ZolTest::TempDir m_dir;
    std::unique_ptr<ZolTest::PluginLoader> m_loader;
};

// Runs mistika_movie.py with these words; fails the test when it fails.
void runScript(const std::string& words);

// What mistika_movie.py says frame index `index` of a width x height movie
// reads as in `format`, as bytes.
std::vector<unsigned char> expectedPixels(const std::string& format, int width, int height, int index,
                                          const std::string& scratch);

// Every plane's pixel bytes, rows one after the other.
std::vector<unsigned char> pixelBytes(const ZolFB::FrameBuffer& fb);

#endif
