/*
 * Runs a program text through python3 by way of a temporary script and collects its standard
 * output, discarding it unless python3 exits with status 0.
 */
#include "PythonLines.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace QzTest {

std::vector<std::string> pythonLines(const std::string& program)
{
    char path[] = "/tmp/qz-python-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::ofstream(path) << program;
    std::vector<std::string> lines;
    FILE* pipe = popen(("python3 " + std::string(path)).c_str(), "r");
    std::string line;
    // A line is stored at its line end, so trailing text without one is dropped.
    for (int ch; pipe && (ch = std::fgetc(pipe)) != EOF;)
        if (ch == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line += char(ch);
    const bool ok = pipe && pclose(pipe) == 0;
    std::remove(path);
    return ok ? lines : std::vector<std::string>{};
}

} // namespace QzTest
