#include <ZolMovie/Exception.h>
#include <ZolMovie/GenericMovieIO.h>
#include <ZolMovie/MovieReader.h>

#include <gtest/gtest.h>

using namespace ZolMovie;

namespace {

// Records the open sequence and keeps a stored name that differs from the path.
class RecordingReader : public MovieReader
{
  public:
    std::vector<std::string> calls;

    void preloadOpen(const std::string& path, const ReadRequest& request) override
    {
        calls.push_back("preload " + path);
        m_filename = "stored-" + path;
        m_request = request;
    }
    void postPreloadOpen(const MovieInfo& info, const ReadRequest&) override
    {
        calls.push_back("post");
        m_info = info;
        // Set after the copy, which would otherwise overwrite it; the 10 seen through info() shows
        // that the post step's changes survive open.
        m_info.end = 10;
    }
    void imagesAtFrame(const ReadRequest&, FrameBufferVector&) override {}
    void identifiersAtFrame(const ReadRequest&, StringVector&) override {}
};

// Throws before anything is recorded, so an empty calls list shows that the post step did not run
// after the failure.
class FailingReader : public RecordingReader
{
    void preloadOpen(const std::string&, const ReadRequest&) override
    {
        throw IOException("cannot open");
    }
};

class TestMovieIO : public MovieIO
{
  public:
    explicit TestMovieIO(const char* sortKey) : MovieIO("MovieTest", sortKey)
    {
        addType("tmv", "Test Movie", MovieRead | MovieWrite, {}, {});
    }
};

} // namespace

TEST(MovieReader, OpenRunsPreloadThenPostAndKeepsTheStoredName)
{
    RecordingReader reader;
    Movie::ReadRequest request;
    request.frame = 3;
    reader.open("clip.mov", MovieInfo(), request);
    EXPECT_EQ(reader.calls, (std::vector<std::string>{"preload clip.mov", "post"}));
    EXPECT_EQ(reader.filename(), "stored-clip.mov");
    EXPECT_EQ(reader.request().frame, 3);
    EXPECT_EQ(reader.info().end, 10);
}

TEST(MovieReader, OpenPassesOnTheReadersException)
{
    FailingReader reader;
    EXPECT_THROW(reader.open("x"), IOException);
    EXPECT_TRUE(reader.calls.empty());
}

TEST(MovieReader, BaseDefaults)
{
    RecordingReader reader;
    EXPECT_FALSE(reader.needsScan());
    EXPECT_EQ(reader.scanProgress(), 1.0f);
    EXPECT_EQ(reader.clone(), nullptr);
    reader.setStringAttribute("a", "b");
    EXPECT_EQ(reader.getStringAttribute("a"), "b");
    EXPECT_EQ(reader.getIntAttribute("missing"), 0);
}

TEST(GenericMovieIO, FindsByExtensionAndCapabilityInSortKeyOrder)
{
    // The plugin with the larger sort key is added first, so a lookup that followed the order of
    // adding would return the wrong one.
    auto* later = new TestMovieIO("z");
    auto* earlier = new TestMovieIO("a");
    GenericMovieIO::addPlugin(later);
    GenericMovieIO::addPlugin(earlier);
    EXPECT_EQ(GenericMovieIO::findByExtension("TMV"), earlier);
    EXPECT_EQ(GenericMovieIO::findByExtension("tmv", MovieIO::MovieWrite), earlier);
    // The extension matches, but 0x100 is not among the capabilities given to addType, so there is
    // no result.
    EXPECT_EQ(GenericMovieIO::findByExtension("tmv", 0x100), nullptr);
    EXPECT_EQ(GenericMovieIO::findByExtension("mov"), nullptr);
    GenericMovieIO::unloadAll();
    EXPECT_TRUE(GenericMovieIO::plugins().empty());
}
