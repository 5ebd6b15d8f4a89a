// Reading package archives: member lists, the "PACKAGE" description, base
// names and version compatibility, and finding packages by name.
#include "PackageArchives.h"

#include <PackageNames.h>
#include <VersionRule.h>
#include <Xq/PackageManager.h>
#include <ZolApp/Deploy.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using PackageTest::Member;
using PackageTest::writeArchive;
using PackageTest::writePackage;
using Package = Xq::PackageManager::Package;

namespace {

class PackageDescription : public testing::Test
{
  protected:
    void SetUp() override
    {
        static char program[] = "xq";
        static char* argv[] = {program, nullptr};
        ZOL_DEPLOY_INITIALIZE(4, 2, 1, 1, argv, "", "", "", "");
    }

    // Reads `path` into a new package manager's list and returns its one entry.
    const Package& load(const std::string& path)
    {
        manager.loadPackageInfo(QString::fromStdString(path));
        EXPECT_EQ(manager.m_packages.size(), 1);
        return manager.m_packages.first();
    }

    ZolTest::TempDir dir;
    Xq::PackageManager manager;
};

} // namespace

TEST(PackageNames, BaseNameTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"tool-2.10.xqpkg", "tool"},   {"my-tool-1.0.xqpkg", "my-tool"}, {"a-b-1.2.xqpkg", "a-b"},
        {"tool.zip", "tool"},          {"tool.xqpkg", ""},               {"tool-1.0.xqpkg.zip", "tool"},
        {"tool-1.xqpkg", ""},          {"set-1.0.xqpkgs", "set"},        {"README", ""},
        {"..-1.0.xqpkg", ".."},        {"-1.0.xqpkg", ""},
    };
    for (const auto& [fileName, baseName] : cases)
        EXPECT_EQ(Xq::packageBaseName(fileName), QString(baseName)) << fileName;
}

TEST(PackageVersions, CompatibilityWithHost421)
{
    const std::pair<const char*, bool> cases[] = {
        {"4", true},      {"4.2", true},    {"4.3", false},     {"4.2.2", false},      {"4.2.1", true},
        {"3.99.99", true}, {"5", false},    {"x.y", true},      {"", true},            {"4.", true},
        {"2147483648", false}, {"4294967296", true}, {"4.4294967295", false}, {"4.1.99999999999", true},
        {"4.2.1.9", true},
    };
    for (const auto& [required, compatible] : cases)
        EXPECT_EQ(Xq::versionCompatible(required, 4, 2, 1), compatible) << '"' << required << '"';
}

TEST_F(PackageDescription, EveryKeyAndSection)
{
    const std::string path = dir.file("full-1.0.xqpkg");
    ASSERT_TRUE(writePackage(path, PackageTest::fullDescription(), PackageTest::fullMembers()));
    const Package& p = load(path);
    EXPECT_EQ(p.zipFile.toStdString(), path);
    EXPECT_EQ(p.baseName, "full");
    EXPECT_EQ(p.name, "Full Example");
    EXPECT_EQ(p.author, "A. Author");
    EXPECT_EQ(p.organization, "Example Org");
    EXPECT_EQ(p.contact, "author@example.org");
    EXPECT_EQ(p.version, "1.2");
    EXPECT_EQ(p.url, "http://example.org/full");
    EXPECT_EQ(p.icon, "full.png");
    EXPECT_EQ(p.requires, "base  extra");
    EXPECT_EQ(p.xqVersion, "4.1");
    EXPECT_EQ(p.openxqVersion, "1.5");
    EXPECT_EQ(p.imageio, QStringList{"a.so"});
    EXPECT_EQ(p.movieio, QStringList{"m.so"});
    EXPECT_TRUE(p.optional);
    EXPECT_TRUE(p.system);
    EXPECT_FALSE(p.hidden) << "only 'true' sets a flag";
    EXPECT_EQ(p.description, "<p>A <b>full</b> package</p>");
    EXPECT_TRUE(p.compatible);
    EXPECT_TRUE(p.zipFileExists);
    EXPECT_TRUE(p.zipFileWritable);
    EXPECT_TRUE(p.dirWritable);
    EXPECT_FALSE(p.installed);
    EXPECT_FALSE(p.installing);

    ASSERT_EQ(p.modes.size(), 2);
    EXPECT_EQ(p.modes[0].file, "m.qz");
    EXPECT_EQ(p.modes[0].menu, "Full Mode");
    EXPECT_EQ(p.modes[0].shortcut, "F");
    EXPECT_EQ(p.modes[0].event, "full-event");
    EXPECT_EQ(p.modes[0].load, "immediate");
    EXPECT_EQ(p.modes[0].icon, "mode.png");
    EXPECT_EQ(p.modes[0].requires, (QStringList{"one", "two"}));
    EXPECT_EQ(p.modes[1].file, "lib/m.so");
    EXPECT_EQ(p.modes[1].load, "delay");

    EXPECT_EQ(p.files, (QStringList{"m.qz", "lib/m.so", "a.so", "m.so", "readme.txt", "data/img/a.png",
                                    "data/b.txt", "docs/PACKAGE"}));
    ASSERT_EQ(p.auxFolders.size(), 1);
    EXPECT_EQ(p.auxFolders[0].folder, "data");
    EXPECT_EQ(p.auxFolders[0].location, "L");
    ASSERT_EQ(p.auxFiles.size(), 3);
    EXPECT_EQ(p.auxFiles[0].file, "readme.txt");
    EXPECT_EQ(p.auxFiles[0].location, "$PACKAGE/docs");
    EXPECT_EQ(p.auxFiles[1].file, "data/img/a.png");
    EXPECT_EQ(p.auxFiles[1].location, "L/data/img");
    EXPECT_EQ(p.auxFiles[2].file, "data/b.txt");
    EXPECT_EQ(p.auxFiles[2].location, "L/data");

    Package copy = p;
    EXPECT_EQ(manager.auxFileIndex(copy, "data/b.txt"), 2);
    EXPECT_EQ(manager.auxFileIndex(copy, "Data/b.txt"), -1);
    EXPECT_EQ(manager.expandVarsInPath(copy, "$PACKAGE/x/$PACKAGE"), "full/x/full");
}

TEST_F(PackageDescription, ValueRulesAndDefaults)
{
    const std::string path = dir.file("plain.zip");
    ASSERT_TRUE(writePackage(path, "package: Plain\nimageio: a.so  b.so\nhidden: True\nsystem: yes\n"
                                   "unknown: ignored\nmodes:\n  - first\n  - file: x.qz\n    menu: M\n"));
    const Package& p = load(path);
    EXPECT_EQ(p.baseName, "plain");
    EXPECT_EQ(p.name, "Plain");
    EXPECT_EQ(p.imageio, (QStringList{"a.so", "", "b.so"}));
    EXPECT_FALSE(p.hidden);
    EXPECT_FALSE(p.system);
    EXPECT_EQ(p.openxqVersion, "1.0.0");
    EXPECT_EQ(p.xqVersion, "");
    EXPECT_TRUE(p.compatible) << "no xq key works with any host";
    // The scalar that opens the modes is taken as a key: its value (the
    // mapping's first key) is dropped and the rest of the mapping shifts.
    ASSERT_EQ(p.modes.size(), 1);
    EXPECT_EQ(p.modes[0].file, "");
    EXPECT_EQ(p.modes[0].menu, "");
}

TEST_F(PackageDescription, YamlErrorKeepsWhatWasRead)
{
    const std::string path = dir.file("broken-1.0.xqpkg");
    ASSERT_TRUE(writePackage(path, "package: A\nxq: 9\nversion: [unclosed\n"));
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const Package& p = load(path);
    EXPECT_EQ(errors.text(), "ERROR: YAML parser failed on PACKAGE file in " + path + "\n");
    EXPECT_EQ(p.name, "A");
    EXPECT_EQ(p.xqVersion, "9");
    EXPECT_FALSE(p.compatible);
    EXPECT_TRUE(p.zipFileExists);
    EXPECT_EQ(p.baseName, "broken");
}

TEST_F(PackageDescription, ArchiveWithoutDescriptionIsListedUnusable)
{
    for (const char* description : {"none", "empty"})
    {
        Xq::PackageManager fresh;
        const std::string path = dir.file(std::string(description) + "-1.0.xqpkg");
        std::vector<Member> members{{"a.qz", "x"}, {"sub/", ""}, {"sub/b.py", "y"}};
        if (std::string(description) == "empty") members.push_back({"PACKAGE", ""});
        ASSERT_TRUE(writeArchive(path, members));
        fresh.loadPackageInfo(QString::fromStdString(path));
        ASSERT_EQ(fresh.m_packages.size(), 1);
        const Package& p = fresh.m_packages.first();
        EXPECT_EQ(p.files, (QStringList{"a.qz", "sub/b.py"})) << description;
        EXPECT_FALSE(p.compatible) << description;
        EXPECT_FALSE(p.zipFileExists) << description;
        EXPECT_EQ(p.baseName, "") << description;
        EXPECT_EQ(p.openxqVersion, "") << description;
    }
}

TEST_F(PackageDescription, SecondReadAddsNothingAndUnreadableArchivesAreSkipped)
{
    const std::string path = dir.file("once-1.0.xqpkg");
    ASSERT_TRUE(writePackage(path, "package: Once\n"));
    manager.loadPackageInfo(QString::fromStdString(path));
    manager.loadPackageInfo(QString::fromStdString(path));
    manager.loadPackageInfo("once-1.0.xqpkg");
    EXPECT_EQ(manager.m_packages.size(), 1);
    EXPECT_EQ(manager.m_zipIndex.value(QString::fromStdString(path), -1), 0);

    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    std::ofstream(dir.file("junk-1.0.xqpkg")) << "not a zip archive";
    manager.loadPackageInfo(QString::fromStdString(dir.file("junk-1.0.xqpkg")));
    manager.loadPackageInfo(QString::fromStdString(dir.file("absent-1.0.xqpkg")));
    EXPECT_EQ(manager.m_packages.size(), 1);
    EXPECT_EQ(errors.text(), "");
}

TEST_F(PackageDescription, ArchiveMadeByTheZipTool)
{
    const std::string tree = dir.file("tree");
    ASSERT_EQ(ZolTest::run("mkdir -p '" + tree + "/scripts' && cd '" + tree +
                           "' && printf 'package: Zipped\\nxq: 4.2.1\\n' > PACKAGE && echo m > m.qz && "
                           "echo s > scripts/s.py && zip -qr ../zipped-3.1.xqpkg PACKAGE m.qz scripts"),
              0);
    const Package& p = load(dir.file("zipped-3.1.xqpkg"));
    EXPECT_EQ(p.name, "Zipped");
    EXPECT_EQ(p.baseName, "zipped");
    EXPECT_TRUE(p.compatible);
    EXPECT_EQ(p.files, (QStringList{"m.qz", "scripts/s.py"}));
}

TEST_F(PackageDescription, LongMemberNamesAreReadWhole)
{
    const std::string longName = "sub/" + std::string(300, 'n') + ".py";
    const std::string path = dir.file("long-1.0.xqpkg");
    ASSERT_TRUE(writePackage(path, "package: Long\n", {{longName, "x"}}));
    const Package& p = load(path);
    ASSERT_EQ(p.files.size(), 1);
    EXPECT_EQ(p.files[0].toStdString(), longName);
}

TEST_F(PackageDescription, OversizedDescriptionIsNotRead)
{
    // Compressed, the description is small; unpacked, it is 1 MiB and a byte.
    const std::string description = "package: Huge\n#" + std::string((1 << 20) - 15, 'x') + "\n";
    ASSERT_EQ(description.size(), (1u << 20) + 1);
    const std::string path = dir.file("huge-1.0.xqpkg");
    ASSERT_TRUE(writeArchive(path, {{"PACKAGE", description}, {"a.qz", "a"}}));
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    const Package& p = load(path);
    EXPECT_EQ(errors.text(), "ERROR: the PACKAGE description of " + path + " is larger than 1 MiB and is not read\n");
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.baseName, "");
    EXPECT_FALSE(p.zipFileExists);
    EXPECT_EQ(p.files, QStringList{"a.qz"});

    // Exactly 1 MiB is read.
    Xq::PackageManager fresh;
    const std::string fits = dir.file("fits-1.0.xqpkg");
    ASSERT_TRUE(writeArchive(fits, {{"PACKAGE", description.substr(1)}}));
    fresh.loadPackageInfo(QString::fromStdString(fits));
    EXPECT_TRUE(fresh.m_packages.first().zipFileExists);
}

// Texts that made the YAML library's work grow with the square of their
// length: nesting (200,000 flow brackets took minutes) and directives.
std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

std::string deepDescription(const std::string& open, const std::string& close, int depth)
{
    return "package: Deep\nx: " + repeated(open, depth) + repeated(close, depth) + "\n";
}

std::string directives(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "%TAG !t" + std::to_string(i) + "! tag:x," + std::to_string(i) + ":\n";
    return text + "---\npackage: Tagged\n";
}

// UTF-16LE with its byte-order mark, which the YAML library decodes.
std::string utf16(const std::string& ascii)
{
    std::string text = "\xff\xfe";
    for (char c : ascii) text += std::string{c, '\0'};
    return text;
}

TEST_F(PackageDescription, DescriptionsThatWouldStallTheParserAreRefused)
{
    const std::string deeper = " nests deeper than 16 levels and is not read\n";
    const std::string tooManyDirectives = " has more than 16 directives and is not read\n";
    const struct
    {
        const char* name;
        std::string description;
        std::string problem; // empty: read
    } cases[] = {
        {"flow sequences 200,000 deep", deepDescription("[", "]", 200000), deeper},
        {"flow mappings 100,000 deep", deepDescription("{a: ", "}", 100000), deeper},
        {"block sequences 200,000 deep", repeated("- ", 200000) + "package: Deep\n", deeper},
        {"17 levels", deepDescription("[", "]", 16), deeper},
        {"16 levels", deepDescription("[", "]", 15), ""},
        {"17 directives", directives(17), tooManyDirectives},
        {"16 directives", directives(16), ""},
        {"17 directives in UTF-16", utf16(directives(17)), tooManyDirectives},
    };
    for (const auto& c : cases)
    {
        const std::string path = dir.file("deep-1.0.xqpkg");
        ASSERT_TRUE(writeArchive(path, {{"PACKAGE", c.description}, {"a.qz", "a"}})) << c.name;
        Xq::PackageManager fresh;
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        const auto start = std::chrono::steady_clock::now();
        fresh.loadPackageInfo(QString::fromStdString(path));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed.count(), 2.0) << c.name;
        ASSERT_EQ(fresh.m_packages.size(), 1) << c.name;
        const Package& p = fresh.m_packages.first();
        EXPECT_EQ(p.files, QStringList{"a.qz"}) << c.name;
        if (c.problem.empty())
        {
            EXPECT_EQ(errors.text(), "") << c.name;
            EXPECT_TRUE(p.zipFileExists) << c.name;
            EXPECT_EQ(p.baseName, "deep") << c.name;
            continue;
        }
        EXPECT_EQ(errors.text(), "ERROR: the PACKAGE description of " + path + c.problem) << c.name;
        EXPECT_EQ(p.name, "") << c.name;
        EXPECT_EQ(p.baseName, "") << c.name;
        EXPECT_FALSE(p.zipFileExists) << c.name;
    }
}

TEST_F(PackageDescription, EachMemberOfADeclaredFolderIsPlacedByTheFirstFolderHoldingIt)
{
    const std::string path = dir.file("folders-1.0.xqpkg");
    ASSERT_TRUE(writePackage(path,
                             "package: Folders\nfolders:\n  - folder: data/img\n    location: A\n"
                             "  - folder: data\n    location: B\n  - folder: data\n    location: C\n"
                             "  - folder: dat\n    location: D\n",
                             {{"data/img/a.png", "a"}, {"data/b.txt", "b"}, {"data", "c"}, {"other/c.txt", "c"}}));
    const Package& p = load(path);
    ASSERT_EQ(p.auxFiles.size(), 2);
    EXPECT_EQ(p.auxFiles[0].file, "data/img/a.png");
    EXPECT_EQ(p.auxFiles[0].location, "A/data/img");
    EXPECT_EQ(p.auxFiles[1].file, "data/b.txt");
    EXPECT_EQ(p.auxFiles[1].location, "B/data");

    // Ten thousand folders over ten thousand members: an entry for each
    // pair would be a hundred million.
    std::string many = "package: Many\nfolders:\n";
    std::vector<Member> members;
    for (int i = 0; i < 10000; ++i)
    {
        many += "  - folder: d\n    location: L" + std::to_string(i) + "\n";
        members.push_back({"d/" + std::to_string(i), "", "stored"});
    }
    const std::string manyPath = dir.file("many-1.0.xqpkg");
    ASSERT_TRUE(writePackage(manyPath, many, members));
    Xq::PackageManager fresh;
    const auto start = std::chrono::steady_clock::now();
    fresh.loadPackageInfo(QString::fromStdString(manyPath));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed.count(), 5.0);
    ASSERT_EQ(fresh.m_packages.first().auxFiles.size(), 10000);
    EXPECT_EQ(fresh.m_packages.first().auxFiles.last().location, "L0/d");
}

TEST_F(PackageDescription, LookupsByPathFileNameAndBaseName)
{
    for (const char* name : {"barfoo-1.0.xqpkg", "foo-bar-1.0.xqpkg", "foo-1.0.xqpkg", "tool.zip"})
    {
        ASSERT_TRUE(writePackage(dir.file(name), "package: P\n"));
        manager.loadPackageInfo(QString::fromStdString(dir.file(name)));
    }
    ASSERT_EQ(manager.m_packages.size(), 4);
    const std::pair<std::string, int> cases[] = {
        {"foo", 2},
        {"barfoo", 0},
        {"foo-bar", 1},
        {"bar", -1},
        {"fo", -1},
        {"foo-1.0.xqpkg", 2},
        {dir.file("foo-1.0.xqpkg"), 2},
        {dir.path() + "/./foo-1.0.xqpkg", 2},
        {dir.file("foo"), 2},
        {dir.file("bar"), -1},
        {"tool.zip", 3},
        {"tool", -1},
        {"f.o", -1},
        {"", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(manager.findPackageIndexByZip(QString::fromStdString(name)), index) << name;
}
