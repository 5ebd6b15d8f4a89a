/*
 * Makes frames by running the script with a case's options, reads back the log of decoder calls
 * and computes the sample levels, 0 to 255, that decoded planes are compared with.
 */
#include "AriFixture.h"

#include <fstream>
#include <iterator>

std::string AriFixture::frame(const std::string& name, const std::string& options)
{
    const std::string path = dir.file(name);
    const std::string command = "python3 " ARI_FRAME_SCRIPT " '" + path + "' " + options;
    EXPECT_EQ(ZolTest::run(command), 0) << command;
    return path;
}

std::string AriFixture::calls() const
{
    std::ifstream in(m_log);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned standInLevel(int x, int y, int c, unsigned frame)
{
    // For x = 100, y = 1, c = 2 and frame 0 the sum is 331, so the level is 75.
    return (3u * unsigned(x) + 5u * unsigned(y) + 7u * frame + 13u * unsigned(c)) % 256u;
}
