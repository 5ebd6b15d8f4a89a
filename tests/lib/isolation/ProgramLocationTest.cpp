// Where a worker program is looked for: beside the object holding the code,
// then in the plug-in folder beside that object's folder.
#include <ZolTest/TempDir.h>
#include <ZolIsolation/ProgramLocation.h>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

void makeProgram(const std::string& path)
{
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), 0755);
}

} // namespace

TEST(ProgramLocation, TheObjectFolderIsWhereTheCodeWasLoadedFrom)
{
    // This test program links the code.
    EXPECT_EQ(ZolIsolation::objectFolder(reinterpret_cast<const void*>(&ZolIsolation::objectFolder)),
              ZolTest::toolPath("IsolationTest").substr(0, ZolTest::toolPath("IsolationTest").rfind('/')));
}

TEST(ProgramLocation, BesideTheObjectThenInThePluginFolderBesideIt)
{
    ZolTest::TempDir dir;
    const std::string plugins = dir.file("plugins");
    const std::string bin = dir.file("bin");
    mkdir(plugins.c_str(), 0755);
    mkdir(bin.c_str(), 0755);
    makeProgram(plugins + "/worker");

    EXPECT_EQ(ZolIsolation::programBeside(plugins, "worker"), plugins + "/worker");
    EXPECT_EQ(ZolIsolation::programBeside(bin, "worker"), bin + "/../plugins/worker");
    makeProgram(bin + "/worker");
    EXPECT_EQ(ZolIsolation::programBeside(bin, "worker"), bin + "/worker");
    // Missing everywhere: the place beside, for the error to name.
    EXPECT_EQ(ZolIsolation::programBeside(bin, "missing"), bin + "/missing");
}
