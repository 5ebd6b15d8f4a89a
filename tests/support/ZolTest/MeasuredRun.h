#ifndef ZOL_TEST_MEASUREDRUN_H
#define ZOL_TEST_MEASUREDRUN_H

#include <string>

namespace ZolTest {

// What one run of a shell command did.
struct MeasuredRun
{
    int status = -1;         // exit status; -1 when it did not exit normally
    std::string output;      // standard output and error, interleaved
    double seconds = 0;      // wall time
    long peakMemoryMiB = 0;  // the most memory it (or a program it ran) held resident
};

MeasuredRun runMeasured(const std::string& command);

// The command that has zolhost convert `in` to `out` with the build's plug-ins.
std::string hostConvertCommand(const std::string& in, const std::string& out);

// The lines of `output` that start with `prefix` ("ERROR: ").
int countLines(const std::string& output, const std::string& prefix);

} // namespace ZolTest

#endif
