// Seeds of fuzz_stdin_stream: the settings of the reader tests' names and
// frame streams made with the tests' framing helper.
#include <SeedFolder.h>
#include <ZolTest/PipedStdin.h>

namespace ZolFuzz {

void writeStdinSeeds(const std::string& root)
{
    using ZolTest::stdinFrame;
    SeedFolder seeds(root, "fuzz_stdin_stream", 0);
    seeds.add("three-frames", "start=5,end=7,fps=24\n" + stdinFrame("rrggbb") + stdinFrame("RRGGBB*") +
                                  stdinFrame("frame seven"));
    seeds.add("whole-input", "\nan image without header");
    seeds.add("cut-frame", "end=3\n" + stdinFrame("abc") + "FRAME 10\nabc");
    seeds.add("bad-items", "start,end=2147483648,fps=2=3,inc=-1\n" + stdinFrame("x"));
    seeds.add("wide-range", "end=2000000000\n" + stdinFrame("one") + stdinFrame(""));
    seeds.add("backwards", "start=10,end=3\n" + stdinFrame("unused"));
}

} // namespace ZolFuzz
