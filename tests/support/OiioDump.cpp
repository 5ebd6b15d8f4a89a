#include "ZolTest/OiioDump.h"

#include "ZolTest/TempDir.h"

#include <sstream>

namespace ZolTest {

std::vector<double> oiioSamples(const std::string& path)
{
    std::string output;
    std::vector<double> values;
    if (run("oiiotool --dumpdata '" + path + "'", &output) != 0) return values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        // "    Pixel (x, y): v v v" with, for integer files, the values as floats in parentheses after them.
        const size_t colon = line.find("): ");
        if (line.find("Pixel (") == std::string::npos || colon == std::string::npos) continue;
        const size_t start = colon + 3, end = line.find(" (", start);
        std::istringstream numbers(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        for (double v; numbers >> v;) values.push_back(v);
    }
    return values;
}

} // namespace ZolTest
