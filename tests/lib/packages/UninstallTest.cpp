// Uninstalling packages: the tree as it was, companions gone, what another
// package installed kept, dependants asked about.
#include "StandardInput.h"
#include "SupportTree.h"

#include <ZolTest/CapturedOutput.h>

#include <filesystem>
#include <fstream>

using namespace PackageTest;
using ZolTest::CapturedOutput;

namespace {

const std::string kit = "package: Kit\n"
                        "modes:\n"
                        "  - file: tool.qz\n"
                        "    menu: Tool\n"
                        "files:\n"
                        "  - file: readme.txt\n"
                        "    location: $PACKAGE/docs/en\n"
                        "folders:\n"
                        "  - folder: data\n"
                        "    location: Extras\n";

const std::vector<Member> kitMembers = {{"tool.qz", "tool"},     {"x.py", "x"},           {"look.profile", "look"},
                                        {"shared.glsl", "kit's"}, {"readme.txt", "read"}, {"data/a/b.txt", "b"},
                                        {"notes.txt", "notes"}};

class Uninstall : public SupportTree
{
};

} // namespace

TEST_F(Uninstall, RestoresTheTree)
{
    addPackage("kit-1.0.xqpkg", kit, kitMembers);
    const Listing before = listing(root());
    Xq::PackageManager::Package& p = load("kit-1.0.xqpkg");
    ASSERT_TRUE(manager.installPackage(p));
    // What the host makes beside the installed files.
    for (const char* companion : {"Qz/tool.qzc", "Qz/tool.qzd", "Qz/tool.so", "Python/x.pyc", "Python/x.pyo"})
        std::ofstream(root() + "/" + companion) << "compiled";
    ASSERT_TRUE(manager.uninstallPackage(p));
    EXPECT_FALSE(p.installed);

    Listing expected = before;
    for (const char* folder : {"Qz", "Python", "SupportFiles", "ConfigFiles", "ImageFormats", "MovieFormats", "lib",
                               "libquicktime", "Nodes", "Profiles"})
        expected[folder] = "<folder>";
    expected["Qz/xqload"] = "1\n";
    expected["Qz/xqload2"] = "4\n";
    expected["Packages/xqinstall"] = "kit-1.0.xqpkg\n";
    EXPECT_EQ(listing(root()), expected);
}

TEST_F(Uninstall, KeepsWhatAnotherPackageInstalled)
{
    addPackage("kit-1.0.xqpkg", kit, kitMembers);
    addPackage("other-1.0.xqpkg", "package: Other\n", {{"shared.glsl", "other's"}, {"x.py", "other x"}});
    manager.loadPackages();
    manager.m_force = true;
    CapturedOutput out;
    ASSERT_TRUE(manager.installPackage(package("other-1.0.xqpkg")));
    ASSERT_TRUE(manager.installPackage(package("kit-1.0.xqpkg")));
    std::ofstream(root() + "/Python/x.pyc") << "compiled";
    ASSERT_TRUE(manager.uninstallPackage(package("kit-1.0.xqpkg")));
    EXPECT_TRUE(std::filesystem::exists(root() + "/Nodes/shared.glsl"));
    EXPECT_TRUE(std::filesystem::exists(root() + "/Python/x.py"));
    EXPECT_TRUE(std::filesystem::exists(root() + "/Python/x.pyc"));
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/tool.qz"));
    EXPECT_FALSE(std::filesystem::exists(root() + "/SupportFiles/kit"));
    EXPECT_EQ(fileText(packages() + "/xqinstall").find("*kit"), std::string::npos);
}

TEST_F(Uninstall, DependantsAreAskedAbout)
{
    addPackage("base-1.0.xqpkg", "package: Base\n", {{"base.qz", "b"}});
    addPackage("user-1.0.xqpkg", "package: User\nrequires: base\n", {{"user.qz", "u"}});
    manager.loadPackages();
    manager.m_force = true;
    {
        CapturedOutput out;
        ASSERT_TRUE(manager.installPackage(package("user-1.0.xqpkg")));
    }
    manager.m_force = false;
    answerOnStandardInput("n\ny\n");
    CapturedOutput out;
    EXPECT_FALSE(manager.uninstallPackage(package("base-1.0.xqpkg")));
    EXPECT_TRUE(package("base-1.0.xqpkg").installed);
    EXPECT_TRUE(manager.uninstallPackage(package("base-1.0.xqpkg")));
    EXPECT_FALSE(package("user-1.0.xqpkg").installed);
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/user.qz"));
    EXPECT_NE(out.text().find("Package is used by these installed packages:\n" + packages() + "/user-1.0.xqpkg(User)\n"),
              std::string::npos);
}

TEST_F(Uninstall, MissingArchiveOnlyLosesItsMark)
{
    std::ofstream(packages() + "/xqinstall") << "*gone-1.0.xqpkg\n";
    std::filesystem::create_directories(root() + "/SupportFiles");
    std::ofstream(root() + "/SupportFiles/keep.txt") << "keep";
    manager.loadPackages();
    Xq::PackageManager::Package& gone = package("gone-1.0.xqpkg");
    EXPECT_EQ(gone.name, "Missing Package");
    EXPECT_TRUE(gone.installed);
    EXPECT_TRUE(manager.uninstallPackage(gone));
    EXPECT_FALSE(gone.installed);
    EXPECT_EQ(fileText(root() + "/SupportFiles/keep.txt"), "keep");
}

TEST_F(Uninstall, PackageWithoutBaseNameKeepsSupportFiles)
{
    std::filesystem::create_directories(root() + "/SupportFiles");
    std::ofstream(root() + "/SupportFiles/keep.txt") << "keep";
    addPackage("noname.xqpkg", "package: No name\n", {{"a.txt", "a"}});
    Xq::PackageManager::Package& p = load("noname.xqpkg");
    p.installed = true;
    EXPECT_TRUE(manager.uninstallPackage(p));
    EXPECT_EQ(fileText(root() + "/SupportFiles/keep.txt"), "keep");
}

TEST_F(Uninstall, NeverRemovesThePackageManagersFiles)
{
    // A package that an earlier version installed although its members named
    // a mode file and an archive: they are left where they are, and the other
    // package keeps its mode.
    addPackage("kit-1.0.xqpkg", kit, kitMembers);
    ASSERT_TRUE(manager.installPackage(load("kit-1.0.xqpkg")));
    addPackage("forged-1.0.xqpkg",
               "package: Forged\nfiles:\n  - file: xqload\n    location: Qz\n"
               "  - file: kit-1.0.xqpkg\n    location: Packages\n",
               {{"xqload", "1\n"}, {"kit-1.0.xqpkg", "forged"}});
    std::ofstream(packages() + "/xqinstall", std::ios::app) << "*forged-1.0.xqpkg\n";
    Xq::PackageManager::Package& forged = load("forged-1.0.xqpkg");
    ASSERT_TRUE(forged.installed);
    const std::string modes = fileText(root() + "/Qz/xqload");
    const std::string kitArchive = fileText(packages() + "/kit-1.0.xqpkg");

    ASSERT_TRUE(manager.uninstallPackage(forged));
    EXPECT_EQ(fileText(root() + "/Qz/xqload"), modes);
    EXPECT_NE(modes.find("tool,kit-1.0.xqpkg,Tool,"), std::string::npos);
    EXPECT_EQ(fileText(packages() + "/kit-1.0.xqpkg"), kitArchive);
    EXPECT_EQ(fileText(packages() + "/xqinstall"), "*kit-1.0.xqpkg\nforged-1.0.xqpkg\n");
}
