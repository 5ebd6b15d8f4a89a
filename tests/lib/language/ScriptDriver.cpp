/*
 * Each test gets its own temporary folder, where a script is written, run through the shell and
 * judged by its two captured streams and exit status. Runs in one test share that folder, so
 * helper files persist while script.qz and the captures are overwritten.
 */
#include "ScriptDriver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace QzTest {

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ScriptFolder::ScriptFolder()
{
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/qzscriptXXXXXX";
    folder = mkdtemp(pattern);
}

ScriptFolder::~ScriptFolder() { fs::remove_all(folder); }

DriverRun ScriptFolder::qzrun(const std::string& arguments) const
{
    const std::string command = "cd '" + folder.string() + "' && '" QZRUN "' " + arguments + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1.
    return {readFile(folder / "out.txt"), readFile(folder / "err.txt"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void ScriptFolder::write(const std::string& file, const std::string& text) const
{
    // The temporary stream closes at the semicolon, flushing the text before any run reads it.
    std::ofstream(folder / file, std::ios::binary) << text;
}

DriverRun ScriptFolder::runScript(const std::string& script) const
{
    write("script.qz", script);
    return qzrun("script.qz");
}

void ScriptFolder::expectScripts(const std::vector<ScriptCase>& cases) const
{
    for (const ScriptCase& c : cases)
    {
        const DriverRun run = runScript(c.script);
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
        EXPECT_EQ(run.status, c.status) << c.script;
    }
}

ModulePathFolder::ModulePathFolder(const std::vector<std::string>& directories)
{
    std::string path;
    for (const std::string& directory : directories)
    {
        std::filesystem::create_directories(folder / directory);
        // {"one", "two"} becomes "one:two", relative to the folder qzrun starts in.
        path += (path.empty() ? "" : ":") + directory;
    }
    setenv("QZ_MODULE_PATH", path.c_str(), 1);
    setenv("QZ_HOME", "", 1);
}

ModulePathFolder::~ModulePathFolder()
{
    unsetenv("QZ_MODULE_PATH");
    unsetenv("QZ_HOME");
}

} // namespace QzTest
