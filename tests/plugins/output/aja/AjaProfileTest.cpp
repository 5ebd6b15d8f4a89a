// The timing profile: the summary lines and a fresh CSV file at each unbind.
#include "AjaFramePath.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <cstdio>
#include <limits>

#include <unistd.h>

using namespace AjaTest;

namespace {

// Runs the test in a directory of its own: the profile lands in the working directory.
class InTempDir
{
  public:
    // With a null buffer getcwd allocates the string itself, so it is copied and then released
    // with free. The old directory has to be saved before chdir, as the destructor returns to it.
    InTempDir()
    {
        char* cwd = getcwd(nullptr, 0);
        m_previous = cwd;
        std::free(cwd);
        EXPECT_EQ(chdir(m_dir.path().c_str()), 0);
    }
    // The body runs before m_dir is destroyed, so the process has left the directory by then.
    ~InTempDir() { EXPECT_EQ(chdir(m_previous.c_str()), 0); }
    std::string file(const std::string& name) const { return m_dir.file(name); }

  private:
    ZolTest::TempDir m_dir;
    std::string m_previous;
};

struct Summary
{
    double mean = 0, low = 0, high = 0;
    size_t count = 0;
};

// Reads the four numbers back from the line that starts with the label. The label becomes part of
// a sscanf format, so it must not contain a percent sign.
Summary summaryOf(const std::string& printed, const std::string& label)
{
    Summary s;
    const size_t at = printed.find("INFO: " + label + ": ");
    EXPECT_NE(at, std::string::npos) << printed;
    // EXPECT_NE does not stop the function, and npos must not be used as an offset below.
    if (at == std::string::npos) return s;
    const std::string format = "INFO: " + label + ": %lf, min=%lf, max=%lf, count=%zu";
    EXPECT_EQ(std::sscanf(printed.c_str() + at, format.c_str(), &s.mean, &s.low, &s.high, &s.count), 4);
    return s;
}

// The CSV header counts as a line too, so ten frames give 11.
size_t lines(const std::vector<uint8_t>& bytes)
{
    return size_t(std::count(bytes.begin(), bytes.end(), '\n'));
}

// One bind to unbind with `frames` frames; returns what unbind printed.
std::string session(FramePath& path, size_t frames)
{
    // The count of frames taken carries on from one session to the next, so this session is
    // measured from here.
    const size_t earlier = framesTaken();
    path.bind();
    for (size_t k = 0; k < frames; ++k)
    {
        path.device->transfer(path.tagged(int(k)));
        // The board takes nothing until the third frame ends the preroll: the targets beyond
        // earlier are 0, 0, 3, 4 and so on. Waiting for them keeps the host from overwriting a
        // slot not yet sent, which would lower the counts.
        const size_t taken = earlier + (k + 1 >= 3 ? k + 1 : 0);
        EXPECT_TRUE(eventually([&] { return framesTaken() >= taken; }));
    }
    ZolTest::CapturedOutput output;
    path.device->unbind();
    return output.text();
}

} // namespace

TEST(AjaProfile, EachBindWritesOnlyItsOwnRows)
{
    // Declared first and so destroyed last, after the device that writes into this directory.
    const InTempDir dir;
    NTV2Script::setClockSpeed(20.0);
    FramePath path("720p 60Hz", "8 Bit 3G RGBA", {"--method=basic", "--profile"});
    const std::string csv = dir.file("zol_aja_profile_" + std::to_string(getpid()) + ".csv");
    const size_t playedBefore = playedFrames().size();

    const std::string first = session(path, 10);
    const Summary gpu = summaryOf(first, "GPU");
    EXPECT_EQ(gpu.count, 10u);
    // The mean of the samples counted (the sixth on) lies between their extremes.
    EXPECT_LE(gpu.low, gpu.mean);
    EXPECT_LE(gpu.mean, gpu.high);
    EXPECT_GT(gpu.mean, 0.0);
    const Summary board = summaryOf(first, "KONA");
    EXPECT_EQ(board.count, 10u);
    EXPECT_LE(board.low, board.mean);
    EXPECT_LE(board.mean, board.high);
    std::vector<uint8_t> bytes = ZolTest::readFileBytes(csv);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 43), "GPUStart,GPUDuration,NTV2Begin,NTV2Duration");
    EXPECT_EQ(lines(bytes), 11u);

    const std::string second = session(path, 4);
    // Five samples or fewer: nothing counted.
    const Summary few = summaryOf(second, "GPU");
    EXPECT_EQ(few.count, 4u);
    EXPECT_EQ(few.mean, 0.0);
    // The minimum starts at the largest double and no sample lowers it. The stream gives that
    // number the default formatting expected in the summary.
    EXPECT_NE(second.find("min=" + [] {
        std::ostringstream text;
        text << std::numeric_limits<double>::max();
        return text.str();
    }()), std::string::npos) << second;
    bytes = ZolTest::readFileBytes(csv);
    // A header and four rows. Had the file been continued, the first session's 11 lines would
    // still be in it.
    EXPECT_EQ(lines(bytes), 5u);
    EXPECT_GE(playedFrames().size(), playedBefore);
    NTV2Script::setClockSpeed(1.0);
}
