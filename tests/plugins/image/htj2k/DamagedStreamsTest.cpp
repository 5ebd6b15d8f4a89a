// Code streams that fuzzing fmt_htj2k found, kept byte for byte in damaged/,
// replayed through zolhost as a user would meet them: each ends in one error
// line within seconds, with the host and the decoder process in bounds.
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>

#include <sys/resource.h>

namespace {

const std::string fixtures = HTJ2K_DAMAGED_STREAMS;

// The largest resident size of any process this one has waited for, in bytes.
long largestChild()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss * 1024;
}

} // namespace

TEST(DamagedStreams, EachEndsInOneErrorLineWithinSecondsAndBoundedMemory)
{
    struct Case
    {
        const char* file;
        const char* what; // what OpenJPH did with it in the host
        const char* error;
    };
    const Case cases[] = {
        {"block-decoder-assertion.j2c", "asserted in its block decoder", "HTJ2K: corrupt jpeg2000 image"},
        {"packet-header-assertion.j2c", "asserted reading a packet header", "HTJ2K: corrupt jpeg2000 image"},
        {"data-after-the-last-tile-part.j2c", "looped for minutes over what follows the tile part",
         "HTJ2K: corrupt jpeg2000 image"},
        {"precinct-overrun.j2c", "wrote 2 MB past a heap block", "HTJ2K: corrupt jpeg2000 image"},
        {"irreversible-without-steps.j2c", "asserted on the 9/7 transform without quantisation steps",
         "HTJ2K: invalid coding header in jpeg2000 image"},
        {"wide-image-without-data.j2c", "asked for 164 GB, and the frame buffer for 16.9 GB",
         "HTJ2K: truncated jpeg2000 image"},
        // Three stray bytes before SOD in its tile-part header.
        {"packet-end-assertion.j2c", "asserted ending a packet", "HTJ2K: invalid tile part in jpeg2000 image"},
        {"cut-tile-part-header.j2c", "asked for 5.1 GB", "HTJ2K: truncated jpeg2000 image"},
        // 131080 x 32545 x 3 samples in 180 bytes, its one tile part whole.
        {"huge-image-in-few-bytes.j2c", "was handed a 12.8 GB frame buffer to fill",
         "HTJ2K: too little data for the image size in jpeg2000 image"},
    };
    ZolTest::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + ", where OpenJPH " + c.what);
        const std::string path = fixtures + "/" + c.file;
        std::string output;
        const auto start = std::chrono::steady_clock::now();
        const int status =
            ZolTest::run(ZolTest::toolPath("zolhost") + " convert " + path + " " + dir.file("out.exr") + " 2>&1", &output);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(output, "ERROR: " + std::string(c.error) + " " + path + "\n");
        EXPECT_LT(largestChild(), 512l << 20);
    }
}
