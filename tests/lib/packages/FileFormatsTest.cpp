// The installation file, the mode files and the stored form of paths.
#include "SupportTree.h"

#include <ZolTest/CapturedOutput.h>

#include <filesystem>
#include <fstream>

using namespace PackageTest;
using ModeEntry = Xq::PackageManager::ModeEntry;

namespace {

class FileFormats : public SupportTree
{
  protected:
    QList<ModeEntry> readModes(const std::string& text)
    {
        const std::string path = dir.file("modes");
        std::ofstream(path) << text;
        return manager.loadModeFile(QString::fromStdString(path));
    }
};

} // namespace

TEST_F(FileFormats, ModeFileLinesOfEachVersion)
{
    const struct
    {
        const char* text;
        const char* xq;
        bool optional;
        const char* openxq;
        QStringList requires;
    } cases[] = {
        {"1\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,util\n", "", false, "", {"util"}},
        {"4\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,util\n", "util", false, "", {}},
        {"0\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,4.0,r1,r2\n", "4.0", false, "", {"r1", "r2"}},
        {"2\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,4.0,r1\n", "4.0", false, "", {"r1"}},
        {"3\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,4.0,true,r1\n", "4.0", true, "", {"r1"}},
        {"4\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,4.1,true,1.2,r1,,r2\n", "4.1", true, "1.2", {"r1", "", "r2"}},
        {"not a number\npaint,p-1.0.xqpkg,nil,nil,nil,true,true,3.0\n", "3.0", false, "", {}},
    };
    for (const auto& c : cases)
    {
        const QList<ModeEntry> entries = readModes(c.text);
        ASSERT_EQ(entries.size(), 1) << c.text;
        const ModeEntry& e = entries[0];
        EXPECT_EQ(e.name, "paint");
        EXPECT_EQ(e.package, "p-1.0.xqpkg");
        EXPECT_EQ(e.menu, "nil") << "nil is read as it stands";
        EXPECT_TRUE(e.loadImmediately);
        EXPECT_TRUE(e.activateImmediately);
        EXPECT_EQ(e.xqVersion, c.xq) << c.text;
        EXPECT_EQ(e.optional, c.optional) << c.text;
        EXPECT_EQ(e.openxqVersion, c.openxq) << c.text;
        EXPECT_EQ(e.requires, c.requires) << c.text;
    }
}

TEST_F(FileFormats, ModeFileLinesThatAreSkipped)
{
    const QList<ModeEntry> entries =
        readModes("4\n#,x,y,z,w,true,false\n# note\na,b,c\n\n  ok,p.zip,M,S,E,false,yes  \n");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, "ok");
    EXPECT_FALSE(entries[0].loadImmediately);
    EXPECT_FALSE(entries[0].activateImmediately) << "only 'true' is true";
    EXPECT_TRUE(manager.loadModeFile(QString::fromStdString(dir.file("absent"))).isEmpty());
}

TEST_F(FileFormats, WritingModeFiles)
{
    ModeEntry full;
    full.name = "paint";
    full.package = "p-1.0.xqpkg";
    full.shortcut = "P";
    full.xqVersion = "4.0";
    full.openxqVersion = "1.0.0";
    full.optional = true;
    full.loadImmediately = true;
    full.requires = QStringList{"a", "b"};
    const std::string path = dir.file("xqload");
    const QString qpath = QString::fromStdString(path);
    manager.writeModeFile(qpath, {full}, 0);
    EXPECT_EQ(fileText(path), "4\npaint,p-1.0.xqpkg,nil,P,nil,true,false,4.0,true,1.0.0,a,b\n");
    manager.writeModeFile(qpath, {full}, 1);
    EXPECT_EQ(fileText(path), "1\npaint,p-1.0.xqpkg,nil,P,nil,true,false,a,b\n");
    EXPECT_EQ(manager.loadModeFile(qpath).at(0).requires, (QStringList{"a", "b"}));

    // A field with a comma or a line break would make other fields or lines.
    ModeEntry injected = full;
    injected.menu = "x,y";
    ModeEntry broken = full;
    broken.event = "e\nother,p.zip,nil,nil,nil,true,true";
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    manager.writeModeFile(qpath, {injected, full, broken}, 1);
    EXPECT_EQ(fileText(path), "1\npaint,p-1.0.xqpkg,nil,P,nil,true,false,a,b\n");
    EXPECT_EQ(errors.text().find("WARNING: mode entry paint of p-1.0.xqpkg holds a comma"), 0u) << errors.text();

    ZolTest::CapturedOutput failures(ZolTest::CapturedOutput::StandardError);
    manager.writeModeFile(QString::fromStdString(dir.file("no/such/folder/xqload")), {full}, 0);
    EXPECT_EQ(failures.text(), "ERROR: File write failed: " + dir.file("no/such/folder/xqload") + "\n");
}

TEST_F(FileFormats, InstallationFileLines)
{
    addPackage("a-1.0.xqpkg", "package: A\n");
    addPackage("b.zip", "package: B\n");
    std::ofstream(packages() + "/xqinstall") << "*a-1.0.xqpkg\n  b.zip  \n*\n*gone-1.0.xqpkg\n\n";
    manager.loadPackages();
    EXPECT_TRUE(package("a-1.0.xqpkg").installed);
    EXPECT_FALSE(package("b.zip").installed);
    ASSERT_EQ(manager.m_packages.size(), 5);
    const struct
    {
        QString zipFile;
        bool installed;
    } missing[] = {{"*", false}, {"gone-1.0.xqpkg", true}, {"", false}};
    for (int i = 0; i < 3; ++i)
    {
        const Xq::PackageManager::Package& p = manager.m_packages[2 + i];
        EXPECT_EQ(p.name, "Missing Package");
        EXPECT_EQ(p.description, "<p><i>The original zip file for this package is missing</i></p>");
        EXPECT_EQ(p.zipFile, missing[i].zipFile);
        EXPECT_EQ(p.installed, missing[i].installed);
        EXPECT_FALSE(p.zipFileExists);
    }
}

TEST_F(FileFormats, WritingTheInstallationFile)
{
    addPackage("a-1.0.xqpkg", "package: A\n");
    addPackage("b.zip", "package: B\n");
    std::filesystem::create_directories(dir.file("app/Packages"));
    writePackage(dir.file("app/Packages/c-1.0.xqpkg"), "package: C\n");
    manager.loadPackages();
    ASSERT_EQ(manager.m_packages.size(), 3);
    package("b.zip").installed = true;
    manager.writeInstallationFile(QString::fromStdString(packages() + "/xqinstall"));
    const std::string text = fileText(packages() + "/xqinstall");
    EXPECT_TRUE(text == "a-1.0.xqpkg\n*b.zip\n" || text == "*b.zip\na-1.0.xqpkg\n") << text;

    // Names the file cannot hold as themselves are left out.
    Xq::PackageManager::Package odd = manager.m_packages[0];
    for (const char* name : {"line\nbreak-1.0.xqpkg", "*star-1.0.xqpkg", " blank-1.0.xqpkg"})
    {
        odd.zipFile = QString::fromStdString(packages() + "/" + name);
        manager.m_packages.append(odd);
    }
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    manager.writeInstallationFile(QString::fromStdString(packages() + "/xqinstall"));
    EXPECT_EQ(fileText(packages() + "/xqinstall"), text);
    EXPECT_EQ(std::count(errors.text().begin(), errors.text().end(), '\n'), 3);
}

TEST_F(FileFormats, StoredPathsBothWays)
{
    std::filesystem::create_directories(dir.file("app/Packages"));
    writePackage(dir.file("app/Packages/x-1.0.xqpkg"), "package: X\n");
    std::filesystem::create_symlink(dir.file("app"), dir.file("link"));
    const QString appDir = QString::fromStdString(std::filesystem::canonical(dir.file("app")).string());
    const QString outside = QString::fromStdString(packages() + "/y-1.0.xqpkg");
    EXPECT_EQ(Xq::PackageManager::swapAppDir({QString::fromStdString(dir.file("link/Packages/x-1.0.xqpkg")),
                                              outside, "relative/thing"},
                                             true),
              (QStringList{"$APPLICATION_DIR/Packages/x-1.0.xqpkg", outside, "relative/thing"}));
    EXPECT_EQ(Xq::PackageManager::swapAppDir({"$APPLICATION_DIR/packages/x-1.0.xqpkg", outside}, false),
              (QStringList{appDir + "/packages/x-1.0.xqpkg", outside}));
    bundle.reset();
    EXPECT_EQ(Xq::PackageManager::swapAppDir({"$APPLICATION_DIR/x"}, false), QStringList{"$APPLICATION_DIR/x"});
}
