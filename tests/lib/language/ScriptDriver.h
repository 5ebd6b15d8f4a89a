#ifndef QZ_TESTS_SCRIPTDRIVER_H
#define QZ_TESTS_SCRIPTDRIVER_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace QzTest {

// What one run of the qzrun driver wrote and how it ended.
struct DriverRun
{
    std::string out;
    std::string err;
    int status;
};

// A script and what the driver must write for it.
struct ScriptCase
{
    std::string script;
    std::string out;
    std::string err;
    int status;
};

// Runs scripts through the driver in a folder of their own, removed afterwards.
class ScriptFolder : public ::testing::Test
{
  protected:
    ScriptFolder();
    ~ScriptFolder() override;

    // Runs qzrun with the arguments (already quoted for the shell) in the folder.
    DriverRun qzrun(const std::string& arguments) const;
    // Writes the text to the file in the folder.
    void write(const std::string& file, const std::string& text) const;
    // Writes the script to script.qz and runs it.
    DriverRun runScript(const std::string& script) const;
    // Runs each case and compares its output, errors and status exactly.
    void expectScripts(const std::vector<ScriptCase>& cases) const;

    std::filesystem::path folder;
};

// A script folder whose module path is the given subfolders, made empty here,
// with no home folder of modules; the environment is cleared afterwards.
class ModulePathFolder : public ScriptFolder
{
  protected:
    explicit ModulePathFolder(const std::vector<std::string>& directories);
    ~ModulePathFolder() override;
};

} // namespace QzTest

#endif
