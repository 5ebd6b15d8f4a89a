// Scripts run by the qzrun driver: each case is a script, what the driver
// writes to standard output and standard error, and its exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DriverRun
{
    std::string out;
    std::string err;
    int status;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs qzrun with the arguments (already quoted for the shell) in the folder.
DriverRun qzrun(const fs::path& folder, const std::string& arguments)
{
    const std::string command = "cd '" + folder.string() + "' && '" QZRUN "' " + arguments + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    return {readFile(folder / "out.txt"), readFile(folder / "err.txt"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class ScriptTest : public ::testing::Test
{
  protected:
    ScriptTest()
    {
        char pattern[] = "/tmp/qzscriptXXXXXX";
        folder = mkdtemp(pattern);
    }
    ~ScriptTest() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(ScriptTest, ScriptsGiveTheirOutputAndStatus)
{
    struct Case
    {
        std::string script;
        std::string out;
        std::string err;
        int status;
    };
    const std::vector<Case> cases = {
        {"", "", "", 0},
        {"// nothing but a comment", "", "", 0},
        {"int", "", "", 0},
        {"1 +;", "", "script.qz, line 1, char 5: syntax error\n", 2},
        {"x = 1\nwhile (a) b;", "", "script.qz, line 2, char 5: syntax error\n", 2},
        {std::string(20000, '('), "", "script.qz, line 1, char 10000: memory exhausted\n", 2},
        {"\"open", "", "script.qz, line 1, char 6: syntax error\n", 2},
    };
    for (const Case& c : cases)
    {
        std::ofstream(folder / "script.qz", std::ios::binary) << c.script;
        const DriverRun run = qzrun(folder, "script.qz");
        EXPECT_EQ(run.out, c.out) << c.script.substr(0, 40);
        EXPECT_EQ(run.err, c.err) << c.script.substr(0, 40);
        EXPECT_EQ(run.status, c.status) << c.script.substr(0, 40);
    }
}

TEST_F(ScriptTest, TextAndUsage)
{
    const std::string usage = "ERROR: usage: qzrun FILE | qzrun -e TEXT\n";
    const struct
    {
        std::string arguments;
        std::string err;
        int status;
    } cases[] = {
        {"-e '1 +;'", "-e, line 1, char 5: syntax error\n", 2},
        {"-e ''", "", 0},
        {"", usage, 3},
        {"-e", usage, 3},
        {"-x y", usage, 3},
        {"a b", usage, 3},
        {"missing.qz", "ERROR: stream open failure\n", 3},
    };
    for (const auto& c : cases)
    {
        const DriverRun run = qzrun(folder, c.arguments);
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
        EXPECT_EQ(run.status, c.status) << c.arguments;
    }
}

} // namespace
