// Installing packages: where each member goes, the mode files, the
// installation file, the registration tool, and the questions about
// conflicts and requirements.
#include "StandardInput.h"
#include "SupportTree.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/FileSizeLimit.h>

#include <filesystem>
#include <fstream>

using namespace PackageTest;
using ZolTest::CapturedOutput;

namespace {

std::string kitDescription(const std::string& xq)
{
    return "package: Kit\n"
           "xq: " + xq + "\n"
           "imageio: a.so\n"
           "modes:\n"
           "  - file: m.qz\n"
           "    menu: Kit Menu\n"
           "    shortcut: K\n"
           "    event: kit-event\n"
           "    load: immediate\n"
           "    requires: base extra\n"
           "  - file: lib/m.so\n"
           "    load: delay\n"
           "files:\n"
           "  - file: readme.txt\n"
           "    location: $PACKAGE/docs\n"
           "folders:\n"
           "  - folder: data\n"
           "    location: $PACKAGE/assets\n";
}

const std::vector<Member> kitMembers = {
    {"m.qz", "module m"},        {"m.qzd", "module data"},  {"lib/m.so", "mode library"}, {"a.so", "image plug-in"},
    {"x.py", "print('x')"},      {"n.glsl", "void main(){}"}, {"look.profile", "look"},    {"readme.txt", "read me"},
    {"data/", ""},               {"data/img/p.png", "png"}, {"other.txt", "other"},
};

// Where each member of the kit goes, under the support root.
const std::pair<const char*, const char*> kitDestinations[] = {
    {"Qz/m.qz", "module m"},
    {"Qz/m.qzd", "module data"},
    {"Qz/m.so", "mode library"},
    {"ImageFormats/a.so", "image plug-in"},
    {"Python/x.py", "print('x')"},
    {"Nodes/n.glsl", "void main(){}"},
    {"Profiles/look.profile", "look"},
    {"kit/docs/readme.txt", "read me"},
    {"kit/assets/data/img/p.png", "png"},
    {"SupportFiles/kit/other.txt", "other"},
};

class Install : public SupportTree
{
};

} // namespace

TEST_F(Install, EveryMemberInItsPlace)
{
    addPackage("kit-1.0.xqpkg", kitDescription("4.0"), kitMembers);
    Xq::PackageManager::Package& kit = load("kit-1.0.xqpkg");
    ASSERT_TRUE(manager.installPackage(kit));
    for (const auto& [path, text] : kitDestinations) EXPECT_EQ(fileText(root() + "/" + path), text) << path;
    EXPECT_TRUE(kit.installed);
    EXPECT_EQ(fileText(packages() + "/xqinstall"), "*kit-1.0.xqpkg\n");
    EXPECT_EQ(fileText(root() + "/Qz/xqload"), "1\n");
    EXPECT_EQ(fileText(root() + "/Qz/xqload2"), "4\n"
                                                "m,kit-1.0.xqpkg,Kit Menu,K,kit-event,true,true,4.0,false,1.0.0,base,extra\n"
                                                "lib/m.so,kit-1.0.xqpkg,nil,nil,nil,false,false,4.0,false,1.0.0\n");
    EXPECT_EQ(toolLog(), root() + "/ImageFormats 0\n");
    for (const char* folder : {"Qz", "Python", "SupportFiles", "ConfigFiles", "ImageFormats", "MovieFormats",
                               "Packages", "lib", "libquicktime", "Nodes", "Profiles"})
        EXPECT_TRUE(std::filesystem::is_directory(root() + "/" + folder)) << folder;

    // A later load sees the mark.
    Xq::PackageManager again;
    again.loadPackages();
    EXPECT_TRUE(again.m_packages.at(again.findPackageIndexByZip("kit")).installed);
}

TEST_F(Install, OldHostsModesGoToTheFirstModeFile)
{
    addPackage("kit-1.0.xqpkg", kitDescription("3.6"), kitMembers);
    ASSERT_TRUE(manager.installPackage(load("kit-1.0.xqpkg")));
    EXPECT_EQ(fileText(root() + "/Qz/xqload"), "1\n"
                                               "m,kit-1.0.xqpkg,Kit Menu,K,kit-event,true,true,base,extra\n"
                                               "lib/m.so,kit-1.0.xqpkg,nil,nil,nil,false,false\n");
    EXPECT_EQ(fileText(root() + "/Qz/xqload2"), "4\n");
}

TEST_F(Install, ModeLibraryGoesToLibWithoutItsMode)
{
    addPackage("two-1.0.xqpkg", "package: Two\nimageio: a.so b.so\n",
               {{"lib/m.so", "lib"}, {"a.so", "a"}, {"b.so", "b"}, {"z.so", "z"}});
    ASSERT_TRUE(manager.installPackage(load("two-1.0.xqpkg")));
    EXPECT_EQ(fileText(root() + "/lib/m.so"), "lib");
    EXPECT_EQ(fileText(root() + "/lib/z.so"), "z");
    EXPECT_EQ(toolLog(), root() + "/ImageFormats 0\n" + root() + "/ImageFormats 0\n");
}

TEST_F(Install, ConflictAnsweredNoWritesNothing)
{
    addPackage("kit-1.0.xqpkg", kitDescription("4.0"), kitMembers);
    Xq::PackageManager::Package& kit = load("kit-1.0.xqpkg");
    std::filesystem::create_directories(root() + "/Python");
    std::filesystem::create_directories(root() + "/lib");
    std::ofstream(root() + "/Python/x.py") << "mine";
    std::ofstream(root() + "/lib/x.so") << "mine";
    const Listing before = listing(root());
    answerOnStandardInput("n\n");
    CapturedOutput out;
    EXPECT_FALSE(manager.installPackage(kit));
    EXPECT_NE(out.text().find("Package conflicts with these existing files:\n" + root() + "/Python/x.py\n\n"
                              "Overwrite existing files? (y or n): "),
              std::string::npos)
        << out.text();
    Listing after = listing(root());
    for (const char* folder : {"Qz", "SupportFiles", "ConfigFiles", "ImageFormats", "MovieFormats", "libquicktime",
                               "Nodes", "Profiles"})
        after.erase(folder);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(kit.installed);
}

TEST_F(Install, ForcedOverwriteOfACopiedModule)
{
    addPackage("kit-1.0.xqpkg", kitDescription("4.0"), kitMembers);
    Xq::PackageManager::Package& kit = load("kit-1.0.xqpkg");
    std::filesystem::create_directories(root() + "/Qz");
    std::ofstream(root() + "/Qz/m.qz") << "manual copy";
    manager.m_force = true;
    CapturedOutput out;
    EXPECT_TRUE(manager.installPackage(kit));
    EXPECT_NE(out.text().find(root() + "/Qz/m.qz\n\nOverwrite existing files? (y or n): y\n"), std::string::npos);
    EXPECT_EQ(fileText(root() + "/Qz/m.qz"), "module m");
}

TEST_F(Install, NativeLibrariesAreConflictChecked)
{
    addPackage("first-1.0.xqpkg", "package: First\nimageio: img.so\n",
               {{"libshared.so", "first's"}, {"img.so", "first's"}});
    addPackage("second-1.0.xqpkg", "package: Second\nimageio: img.so\n",
               {{"libshared.so", "second's"}, {"img.so", "second's"}});
    manager.loadPackages();
    ASSERT_TRUE(manager.installPackage(package("first-1.0.xqpkg")));
    const std::string question = "Package conflicts with these existing files:\n" + root() + "/lib/libshared.so\n" +
                                 root() + "/ImageFormats/img.so\n\nOverwrite existing files? (y or n): ";
    {
        answerOnStandardInput("n\n");
        CapturedOutput out;
        EXPECT_FALSE(manager.installPackage(package("second-1.0.xqpkg")));
        EXPECT_NE(out.text().find(question), std::string::npos) << out.text();
        EXPECT_EQ(fileText(root() + "/lib/libshared.so"), "first's");
        EXPECT_EQ(fileText(root() + "/ImageFormats/img.so"), "first's");
    }
    answerOnStandardInput("y\n");
    CapturedOutput out;
    EXPECT_TRUE(manager.installPackage(package("second-1.0.xqpkg")));
    EXPECT_NE(out.text().find(question), std::string::npos) << out.text();
    EXPECT_EQ(fileText(root() + "/lib/libshared.so"), "second's");
}

TEST_F(Install, AFullDiskInstallsNothing)
{
    addPackage("big-1.0.xqpkg", "package: Big\nmodes:\n  - file: a.qz\n", {{"a.qz", "a"}, {"big.qz", std::string(1 << 16, 'b')}});
    Xq::PackageManager::Package& big = load("big-1.0.xqpkg");
    std::filesystem::create_directories(root() + "/Qz");
    const Listing before = contentHashes(root());
    std::string errors;
    {
        ZolTest::FileSizeLimit limit(1 << 12);
        ASSERT_TRUE(limit.active());
        CapturedOutput errorOutput(CapturedOutput::StandardError);
        EXPECT_FALSE(manager.installPackage(big));
        errors = errorOutput.text();
    }
    EXPECT_NE(errors.find("member 'big.qz' could not be written to " + root() + "/Qz/big.qz"), std::string::npos)
        << errors;
    Listing after = contentHashes(root());
    for (const char* folder : {"Python", "SupportFiles", "ConfigFiles", "ImageFormats", "MovieFormats", "lib",
                               "libquicktime", "Nodes", "Profiles"})
        after.erase(folder);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(big.installed);
}

TEST_F(Install, MissingRequirementIsReported)
{
    addPackage("a-1.0.xqpkg", "package: A\n");
    addPackage("p-1.0.xqpkg", "package: P\nrequires: a b\n", {{"p.qz", "p"}});
    Xq::PackageManager::Package& p = load("p-1.0.xqpkg");
    CapturedOutput errors(CapturedOutput::StandardError);
    EXPECT_FALSE(manager.installPackage(p));
    EXPECT_EQ(errors.text(), "ERROR: Some package dependancies are missing\nPackage requires these missing packages:\nb\n\n");
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/p.qz"));
    EXPECT_FALSE(package("a-1.0.xqpkg").installed);
}

TEST_F(Install, UninstalledRequirementIsInstalledFirst)
{
    addPackage("base-1.0.xqpkg", "package: Base\n", {{"base.qz", "base"}});
    addPackage("p-1.0.xqpkg", "package: P\nrequires: base\n", {{"p.qz", "p"}});
    Xq::PackageManager::Package& p = load("p-1.0.xqpkg");
    answerOnStandardInput("y\n");
    CapturedOutput out;
    EXPECT_TRUE(manager.installPackage(p));
    EXPECT_NE(out.text().find("Package requires these uninstalled packages:\nbase\n"), std::string::npos);
    EXPECT_TRUE(package("base-1.0.xqpkg").installed);
    EXPECT_EQ(fileText(root() + "/Qz/base.qz"), "base");
    EXPECT_EQ(fileText(packages() + "/xqinstall").size(), std::string("*base-1.0.xqpkg\n*p-1.0.xqpkg\n").size());
}

TEST_F(Install, RequirementCycleInstallsBoth)
{
    addPackage("a-1.0.xqpkg", "package: A\nrequires: b\n", {{"a.qz", "a"}});
    addPackage("b-1.0.xqpkg", "package: B\nrequires: a\n", {{"b.qz", "b"}});
    Xq::PackageManager::Package& a = load("a-1.0.xqpkg");
    answerOnStandardInput("y\ny\n");
    CapturedOutput out;
    EXPECT_TRUE(manager.installPackage(a));
    EXPECT_TRUE(a.installed);
    EXPECT_TRUE(package("b-1.0.xqpkg").installed);
    EXPECT_FALSE(a.installing);
    EXPECT_EQ(fileText(root() + "/Qz/a.qz"), "a");
    EXPECT_EQ(fileText(root() + "/Qz/b.qz"), "b");
}

TEST_F(Install, RequirementRefusedInstallsNothing)
{
    addPackage("base-1.0.xqpkg", "package: Base\n", {{"base.qz", "base"}});
    addPackage("p-1.0.xqpkg", "package: P\nrequires: base\n", {{"p.qz", "p"}});
    Xq::PackageManager::Package& p = load("p-1.0.xqpkg");
    answerOnStandardInput("n\n");
    CapturedOutput out;
    EXPECT_FALSE(manager.installPackage(p));
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/p.qz"));
    EXPECT_FALSE(std::filesystem::exists(root() + "/SupportFiles/p"));
}

TEST_F(Install, UnreadableRegistrationToolIsReported)
{
    bundle.reset();
    bundle = std::make_unique<ZolApp::HostBundle>(dir.path(), dir.file("no-programs"));
    addPackage("img-1.0.xqpkg", "package: Img\nimageio: a.so\n", {{"a.so", "a"}});
    CapturedOutput errors(CapturedOutput::StandardError);
    EXPECT_TRUE(manager.installPackage(load("img-1.0.xqpkg")));
    EXPECT_EQ(errors.text(), "ERROR: executing command " + dir.file("no-programs") + "/makeFBIOformats " + root() +
                                 "/ImageFormats\n");
}
