// HD frames in 4096-byte blocks: where each frame lies, also past 4 GiB.
#include "MistikaFixture.h"

#include <sys/stat.h>

namespace {

const int width = 1920, height = 1080;
const uint64_t block = 8294400; // 1920 x 1080 x 4 is a whole number of 4096-byte pages

uint64_t fileSize(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 ? uint64_t(s.st_size) : 0;
}

} // namespace

TEST_F(MistikaFixture, ReadsEachHDFrameFromItsOwnBlock)
{
    load("--format RGB16");
    const std::string path = movie("hd.js", "tc=1001 frames=3 width=1920 height=1080 alignment=4096");
    ASSERT_EQ(fileSize(path), 4 * block);
    const auto reader = open(path);
    // Frame start + 2 is the third block after the header's: bytes 24,883,200 on.
    const auto fb = frame(*reader, 1003);
    EXPECT_TRUE(pixelBytes(*fb) == expectedPixels("RGB16", width, height, 2, file("")));
}

TEST_F(MistikaFixture, ReadsFramesLyingPast4GiB)
{
    load("--format RGB10_A2");
    // Frame index 519 starts at 520 blocks, 4,313,088,000 bytes; only it is written.
    const std::string path = movie("sparse.js", "tc=1 frames=600 width=1920 height=1080 written=519");
    ASSERT_EQ(fileSize(path), 601 * block);
    const auto reader = open(path);
    EXPECT_EQ(reader->info().end, 600);
    EXPECT_TRUE(pixelBytes(*frame(*reader, 520)) == expectedPixels("RGB10_A2", width, height, 519, file("")));
    // A hole reads as zero words.
    const auto hole = frame(*reader, 600);
    const std::vector<unsigned char> bytes = pixelBytes(*hole);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), std::ptrdiff_t(bytes.size()));
}
