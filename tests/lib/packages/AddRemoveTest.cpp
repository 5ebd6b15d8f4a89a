// Copying archives into a support folder, unpacking bundles, and deleting
// archives.
#include "StandardInput.h"
#include "SupportTree.h"

#include <ZolTest/CapturedOutput.h>

#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>

using namespace PackageTest;
using ZolTest::CapturedOutput;

namespace {

class AddRemove : public SupportTree
{
  protected:
    AddRemove() { std::filesystem::create_directories(incoming()); }

    std::string incoming() const { return dir.file("incoming"); }

    std::string newPackage(const std::string& name, const std::string& description = "package: New\n") const
    {
        const std::string path = incoming() + "/" + name;
        EXPECT_TRUE(writePackage(path, description, {{"new.qz", "new"}}));
        return path;
    }
};

QStringList paths(std::initializer_list<std::string> list)
{
    QStringList converted;
    for (const std::string& path : list) converted << QString::fromStdString(path);
    return converted;
}

} // namespace

TEST_F(AddRemove, TargetIsTheSupportFolderOrItsPackagesFolder)
{
    for (const std::string& target : {root(), packages()})
    {
        const std::string path = newPackage("new-1.0.xqpkg");
        EXPECT_TRUE(manager.addPackages(paths({path}), QString::fromStdString(target))) << target;
        EXPECT_EQ(fileText(packages() + "/new-1.0.xqpkg"), fileText(path));
        EXPECT_EQ(manager.findPackageIndexByZip("new"), 0) << "the list is reloaded";
        std::filesystem::remove(packages() + "/new-1.0.xqpkg");
    }
    EXPECT_TRUE(std::filesystem::is_directory(root() + "/Profiles"));
}

TEST_F(AddRemove, MissingSupportFolderIsReported)
{
    const std::string path = newPackage("new-1.0.xqpkg");
    CapturedOutput errors(CapturedOutput::StandardError);
    EXPECT_FALSE(manager.addPackages(paths({path}), QString::fromStdString(dir.file("nowhere"))));
    EXPECT_EQ(errors.text(), "ERROR: target support directory " + dir.file("nowhere") +
                                 " does not exist: please create it first\n");
}

TEST_F(AddRemove, BundleMadeWithZip)
{
    const std::string contents = dir.file("bundle");
    std::filesystem::create_directories(contents + "/sub");
    writePackage(contents + "/a-1.0.xqpkg", "package: A\n");
    writePackage(contents + "/b.zip", "package: B\n");
    writePackage(contents + "/sub/c-1.0.xqpkg", "package: C\n");
    ASSERT_EQ(ZolTest::run("cd '" + contents + "' && zip -q ../set-1.0.xqpkgs a-1.0.xqpkg sub/ sub/c-1.0.xqpkg b.zip"), 0);
    CapturedOutput out;
    CapturedOutput errors(CapturedOutput::StandardError);
    EXPECT_TRUE(manager.addPackages(paths({dir.file("set-1.0.xqpkgs")}), QString::fromStdString(packages())));
    EXPECT_EQ(errors.text(), "ERROR: Unable to open output file\nERROR: Unable to extract zip file\n"
                             "ERROR: Unable to open output file\nERROR: Unable to extract zip file\n");
    EXPECT_EQ(out.text(), "INFO: Bundle detected, adding subpackages now.\nINFO: Bundle subpackages added.\n");
    EXPECT_EQ(fileText(packages() + "/a-1.0.xqpkg"), fileText(contents + "/a-1.0.xqpkg"));
    EXPECT_EQ(fileText(packages() + "/b.zip"), fileText(contents + "/b.zip"));
    EXPECT_FALSE(std::filesystem::exists(packages() + "/sub"));
    EXPECT_EQ(manager.m_packages.size(), 2);
}

TEST_F(AddRemove, BundleTests)
{
    const std::string zipBundle = dir.file("set.zip");
    ASSERT_TRUE(writeArchive(zipBundle, {{"a-1.0.xqpkg", "x"}, {"b.zip", "y"}}));
    const std::string zipPackage = newPackage("pkg.zip");
    const std::string empty = dir.file("x.zip");
    ASSERT_TRUE(writeArchive(empty, {}));
    const struct
    {
        std::string path;
        bool bundle;
        const char* message;
    } cases[] = {
        {dir.file("set-1.0.xqpkgs"), true, ""},
        {zipBundle, true, ""},
        {zipPackage, false, ""},
        {dir.file("pkg-1.0.xqpkg"), false, ""},
        {empty, true, ""},
        {"README", false,
         "ERROR: Unsupported file type. Ensure each package has the extension 'xqpkg', 'zip' or 'xqpkgs'\n"},
        {"pkg.", false, "ERROR: File paths cannot end with a dot/period. Extension cannot be determined.\n"},
        {dir.file("absent.zip"), false, "ERROR: Failed to open zip file\n"},
    };
    for (const auto& c : cases)
    {
        CapturedOutput errors(CapturedOutput::StandardError);
        EXPECT_EQ(manager.isBundle(QString::fromStdString(c.path)), c.bundle) << c.path;
        EXPECT_EQ(errors.text(), c.message) << c.path;
    }
}

TEST_F(AddRemove, ExistingArchiveIsReplacedOnlyWhenForced)
{
    addPackage("tool-1.0.xqpkg", "package: Old\n", {{"old.qz", "old"}});
    Xq::PackageManager::Package& old = load("tool-1.0.xqpkg");
    manager.m_force = true;
    {
        CapturedOutput out;
        ASSERT_TRUE(manager.installPackage(old));
    }
    manager.m_force = false;
    const std::string path = newPackage("tool-1.0.xqpkg", "package: New tool\n");
    {
        CapturedOutput out;
        EXPECT_FALSE(manager.addPackages(paths({path}), QString::fromStdString(root())));
        EXPECT_EQ(out.text(), "INFO: package failed to copy: The following files failed to copy:\n" + path + "\n\n");
    }
    manager.m_force = true;
    CapturedOutput out;
    EXPECT_TRUE(manager.addPackages(paths({path}), QString::fromStdString(root())));
    EXPECT_NE(out.text().find("Uninstall? (y or n): y\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/old.qz"));
    EXPECT_EQ(package("tool-1.0.xqpkg").name, "New tool");
    EXPECT_FALSE(package("tool-1.0.xqpkg").installed);
}

TEST_F(AddRemove, IllegalAndMissingFiles)
{
    std::ofstream(incoming() + "/tool.tar") << "tar";
    {
        CapturedOutput out;
        EXPECT_FALSE(manager.addPackages(paths({incoming() + "/tool.tar"}), QString::fromStdString(root())));
        EXPECT_EQ(out.text(), "INFO: package failed to copy: ERROR: Illegal package file name: tool.tar, should be "
                              "either <name>.zip, \n<name>-<version>.xqpkg or <name>-<version>.xqpkgs\n");
    }
    CapturedOutput out;
    EXPECT_FALSE(manager.addPackages(paths({incoming() + "/gone-1.0.xqpkg"}), QString::fromStdString(root())));
    EXPECT_EQ(out.text(), "INFO: package failed to copy: This package file does not exist: " + incoming() +
                              "/gone-1.0.xqpkg\n");
    EXPECT_FALSE(std::filesystem::exists(packages() + "/tool.tar"));
}

TEST_F(AddRemove, RemovingAnInstalledPackageAsks)
{
    const std::string path = addPackage("tool-1.0.xqpkg", "package: Tool\n", {{"tool.qz", "tool"}});
    manager.m_force = true;
    {
        CapturedOutput out;
        ASSERT_TRUE(manager.installPackage(load("tool-1.0.xqpkg")));
    }
    manager.m_force = false;
    {
        answerOnStandardInput("n\n");
        CapturedOutput out;
        CapturedOutput errors(CapturedOutput::StandardError);
        manager.removePackages(paths({path}));
        out.text();
        EXPECT_EQ(errors.text(), "WARNING: SKIPPING: " + path + "\n");
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_TRUE(package("tool-1.0.xqpkg").installed);
    }
    answerOnStandardInput("y\n");
    CapturedOutput out;
    manager.removePackages(paths({path, dir.file("absent-1.0.xqpkg")}));
    EXPECT_NE(out.text().find("Uninstall? (y or n): "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/tool.qz"));
    EXPECT_EQ(fileText(packages() + "/xqinstall"), "");
    EXPECT_TRUE(manager.m_packages.isEmpty());
}

TEST_F(AddRemove, ExtractFileLeavesNothingOfARefusedMember)
{
    const std::string bundle = dir.file("set-1.0.xqpkgs");
    ASSERT_TRUE(writeArchive(bundle, {{"good.zip", "good"}, {"bad.zip", "bad data", "badcrc"}, {"../up.zip", "up"}}));
    const std::string target = dir.file("target");
    std::filesystem::create_directories(target);
    unzFile zip = unzOpen64(bundle.c_str());
    ASSERT_NE(zip, nullptr);
    CapturedOutput errors(CapturedOutput::StandardError);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    EXPECT_EQ(Xq::extractFile(zip, target).toStdString(), target + "/good.zip");
    ASSERT_EQ(unzGoToNextFile(zip), UNZ_OK);
    EXPECT_TRUE(Xq::extractFile(zip, target).isEmpty());
    ASSERT_EQ(unzGoToNextFile(zip), UNZ_OK);
    EXPECT_TRUE(Xq::extractFile(zip, target).isEmpty());
    unzClose(zip);
    EXPECT_EQ(errors.text(), "ERROR: Unable to write " + target + "/bad.zip whole\n"
                             "ERROR: Unsafe member in zip: ../up.zip\n");
    EXPECT_EQ(listing(dir.file("target")), (Listing{{"good.zip", "good"}}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("up.zip")));
}

TEST_F(AddRemove, BundleReplacesAnInstalledArchiveOnlyWhenForced)
{
    addPackage("plain-1.0.xqpkg", "package: Plain\n", {{"plain.qz", "plain"}});
    {
        CapturedOutput out;
        ASSERT_TRUE(manager.installPackage(load("plain-1.0.xqpkg")));
    }
    std::ofstream(root() + "/Qz/own.qz") << "the user's own";
    const std::string replacement = newPackage("plain-1.0.xqpkg", "package: New plain\n");
    const std::string bundle = dir.file("set-1.0.xqpkgs");
    ASSERT_TRUE(writeArchive(bundle, {{"plain-1.0.xqpkg", fileText(replacement)}, {"more-1.0.xqpkg", "more"}}));
    const std::string intoRoot = dir.file("own-1.0.xqpkgs");
    ASSERT_TRUE(writeArchive(intoRoot, {{"Qz/own.qz", "replaced"}}));
    const auto add = [&](const std::string& path, const std::string& target, std::string& out, std::string& errors) {
        CapturedOutput output;
        CapturedOutput errorOutput(CapturedOutput::StandardError);
        const bool added = manager.addPackages(paths({path}), QString::fromStdString(target));
        out = output.text();
        errors = errorOutput.text();
        return added;
    };
    std::string out, errors;

    const Listing before = contentHashes(root());
    EXPECT_FALSE(add(bundle, packages(), out, errors));
    EXPECT_EQ(errors, "ERROR: " + bundle + ": member 'plain-1.0.xqpkg' would replace the existing file " + packages() +
                          "/plain-1.0.xqpkg\n");
    EXPECT_EQ(contentHashes(root()), before);

    // Forced: the installed package is uninstalled (asked, answered "y") and
    // its archive removed first; a file that no package owns stays refused.
    manager.m_force = true;
    EXPECT_FALSE(add(intoRoot, root(), out, errors));
    EXPECT_EQ(errors, "ERROR: " + intoRoot + ": member 'Qz/own.qz' would replace the existing file " + root() +
                          "/Qz/own.qz\n");
    EXPECT_EQ(contentHashes(root()), before);

    EXPECT_TRUE(add(bundle, packages(), out, errors)) << errors;
    EXPECT_NE(out.find("Uninstall? (y or n): y\n"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(root() + "/Qz/plain.qz"));
    EXPECT_EQ(fileText(root() + "/Qz/own.qz"), "the user's own");
    EXPECT_EQ(fileText(packages() + "/plain-1.0.xqpkg"), fileText(replacement));
    EXPECT_EQ(package("plain-1.0.xqpkg").name, "New plain");
    EXPECT_FALSE(package("plain-1.0.xqpkg").installed);
    EXPECT_EQ(fileText(packages() + "/more-1.0.xqpkg"), "more");
}
