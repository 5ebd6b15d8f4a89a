// The process-wide decoder-context pool, set by the host through the
// exported pointer.
#include "MovieFFMpegFixture.h"

#include <FFmpeg/ContextPool.h>

#include <ZolMovie/MovieReader.h>

namespace {

class ContextPoolFixture : public MovieFFMpegFixture
{
  protected:
    void SetUp() override
    {
        MovieFFMpegFixture::SetUp();
        m_global = static_cast<ZolMovie::ContextPool**>(loader().symbol("_ZN8ZolMovie17globalContextPoolE"));
        ASSERT_NE(m_global, nullptr);
        ASSERT_EQ(*m_global, nullptr);
        m_path = makeMovie("pool.mov", "-f lavfi -i testsrc=size=64x48:rate=24:duration=1 -f lavfi -i "
                                       "sine=duration=1 -c:v mjpeg -c:a pcm_s16le");
        // One codec thread per decoder keeps the sums readable.
        io().setIntAttribute("codecThreads", 1);
    }
    void TearDown() override
    {
        *m_global = nullptr;
        m_pool.reset();
        MovieFFMpegFixture::TearDown();
    }

    void usePool(int limit)
    {
        m_pool = std::make_unique<ZolMovie::ContextPool>(limit);
        *m_global = m_pool.get();
    }

    std::unique_ptr<ZolMovie::MovieReader> open()
    {
        std::unique_ptr<ZolMovie::MovieReader> reader(io().movieReader());
        reader->open(m_path);
        return reader;
    }

    ZolMovie::ContextPool** m_global = nullptr;
    std::unique_ptr<ZolMovie::ContextPool> m_pool;
    std::string m_path;
};

} // namespace

TEST_F(ContextPoolFixture, WithoutPoolReadersKeepTheirDecoders)
{
    ZolTest::CapturedOutput output;
    auto first = open();
    auto second = open();
    // Each reader decodes with its own decoder, turn about, and nothing is evicted or reported.
    for (int frame = 0; frame < 3; ++frame)
        for (ZolMovie::MovieReader* reader : {first.get(), second.get()})
        {
            const auto picture = pictureAt(*reader, frame);
            ASSERT_NE(picture, nullptr) << frame;
            EXPECT_EQ(picture->width(), 64);
        }
    EXPECT_EQ(*m_global, nullptr);
    EXPECT_EQ(output.text(), "");
}

TEST_F(ContextPoolFixture, CachesOpenDecodersUntilTheReaderCloses)
{
    usePool(100);
    auto first = open();
    // The video decoder stays; the audio decoder was given back after set-up.
    EXPECT_EQ(m_pool->cachedThreads(), 1);
    auto second = open();
    EXPECT_EQ(m_pool->cachedThreads(), 2);
    first.reset();
    EXPECT_EQ(m_pool->cachedThreads(), 1);
    second.reset();
    EXPECT_EQ(m_pool->cachedThreads(), 0);
}

TEST_F(ContextPoolFixture, EvictsTheLeastRecentlyUsedDecoderOverTheLimit)
{
    usePool(1);
    ZolTest::CapturedOutput output;
    auto first = open();
    auto second = open();
    const std::string printed = output.text();
    // The second reader's decoder pushed the first reader's out; both are described in full.
    EXPECT_EQ(m_pool->cachedThreads(), 1);
    EXPECT_EQ(first->info().width, 64);
    EXPECT_EQ(second->info().width, 64);
    EXPECT_EQ(printed, "");
    first.reset();
    EXPECT_EQ(m_pool->cachedThreads(), 1);
    second.reset();
    EXPECT_EQ(m_pool->cachedThreads(), 0);
}
