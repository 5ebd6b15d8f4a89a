// Archives made to write or delete outside their support folder, to make the
// reader claim more data than they hold, or to add lines to the mode files:
// each is refused with one clear line, and nothing around changes.
#include "SupportTree.h"

#include <ZolTest/CapturedOutput.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace PackageTest;
using ZolTest::CapturedOutput;

namespace fs = std::filesystem;

namespace {

const char* const fixedFolders[] = {"Qz",      "Python", "SupportFiles", "ConfigFiles", "ImageFormats", "MovieFormats",
                                    "Packages", "lib",   "libquicktime", "Nodes",       "Profiles"};

// One hostile case: `make` writes the archive (a package into the support
// folder's "Packages", or a bundle elsewhere) and returns its path.
struct HostileCase
{
    const char* name;
    bool bundle;
    std::function<std::string(const std::string& folder, const std::string& sentinel)> make;
    const char* refusal;
};

std::string package(const std::string& folder, const std::string& fileName, const std::string& description,
                    const std::vector<Member>& members)
{
    const std::string path = folder + "/" + fileName;
    EXPECT_TRUE(writePackage(path, description, members)) << path;
    return path;
}

std::string archive(const std::string& folder, const std::string& fileName, const std::vector<Member>& members)
{
    const std::string path = folder + "/" + fileName;
    EXPECT_TRUE(writeArchive(path, members)) << path;
    return path;
}

// An archive whose member "evil.txt" is a symbolic link to the sentinel's file, made by zip.
std::string withSymlink(const std::string& folder, const std::string& fileName, const std::string& sentinel,
                        bool bundle)
{
    const std::string scratch = folder + "/scratch";
    fs::create_directories(scratch);
    std::ofstream(scratch + "/PACKAGE") << "package: Linked\n";
    fs::create_symlink(sentinel + "/keep.txt", scratch + "/evil.txt");
    const std::string path = folder + "/" + fileName;
    EXPECT_EQ(ZolTest::run("cd '" + scratch + "' && zip -q --symlinks '" + path + "' " +
                           (bundle ? "evil.txt" : "PACKAGE evil.txt")),
              0);
    fs::remove_all(scratch);
    return path;
}

const std::string mode = "package: M\nmodes:\n  - file: m.qz\n    menu: ";

const HostileCase cases[] = {
    {"parent member", false,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"../../evil", "x"}}); },
     "member '../../evil' would be written outside the support folder"},
    {"absolute member", false,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"/abs/evil", "x"}}); },
     "member '/abs/evil' would be written outside the support folder"},
    {"parent under a folder", false,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\nfolders:\n  - folder: data\n    location: L\n",
                        {{"data/../../x", "x"}});
     },
     "member 'data/../../x' would be written outside the support folder"},
    {"absolute location", false,
     [](auto& f, auto& s) {
         return package(f, "p-1.0.xqpkg", "package: P\nfiles:\n  - file: evil.txt\n    location: " + s + "\n",
                        {{"evil.txt", "x"}});
     },
     "member 'evil.txt' would be written outside the support folder"},
    {"parent location", false,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\nfiles:\n  - file: evil.txt\n    location: ../..\n",
                        {{"evil.txt", "x"}});
     },
     "member 'evil.txt' would be written outside the support folder"},
    {"parent of the package location", false,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\nfiles:\n  - file: evil.txt\n    location: $PACKAGE/../..\n",
                        {{"evil.txt", "x"}});
     },
     "member 'evil.txt' would be written outside the support folder"},
    {"archive named ..", false,
     [](auto& f, auto&) { return package(f, "..-1.0.xqpkg", "package: Dots\n", {{"a.qz", "x"}}); },
     "ERROR: Illegal package file name: "},
    {"symbolic link", false, [](auto& f, auto& s) { return withSymlink(f, "p-1.0.xqpkg", s, false); },
     "member 'evil.txt' is a symbolic link"},
    {"duplicate names", false,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "x"}, {"a.qz", "y"}}); },
     "member 'a.qz' appears twice"},
    {"overlapping members", false,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "same", "stored"}, {"b.qz", "same", "stored overlap"}});
     },
     "shares its data with another member"},
    {"over-declared size", false,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "small", "oversize"}}); },
     "member 'a.qz' is damaged"},
    {"bad CRC", false,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "data", "badcrc"}}); },
     "member 'a.qz' is damaged"},
    {"comma in a menu", false,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", mode + "a,b\n", {{"m.qz", "m"}}); },
     "mode 'm.qz' key 'menu' holds a comma or a line break"},
    {"line break in a menu", false,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", mode + "\"a\\nx,p.zip,nil,nil,nil,true,true\"\n", {{"m.qz", "m"}});
     },
     "mode 'm.qz' key 'menu' holds a comma or a line break"},
    {"comma in the archive name", false,
     [](auto& f, auto&) { return package(f, "p,q-1.0.xqpkg", mode + "M\n", {{"m.qz", "m"}}); },
     "has a name with a comma or a line break"},
    {"bundle with a parent member", true,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"../../evil-1.0.xqpkg", "x"}}); },
     "member '../../evil-1.0.xqpkg' would be written outside the folder"},
    {"bundle with an absolute member", true,
     [](auto& f, auto& s) { return archive(f, "set-1.0.xqpkgs", {{s + "/evil-1.0.xqpkg", "x"}}); },
     "would be written outside the folder"},
    {"bundle with a symbolic link", true, [](auto& f, auto& s) { return withSymlink(f, "set.zip", s, true); },
     "member 'evil.txt' is a symbolic link"},
    {"bundle with duplicate names", true,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"a.zip", "x"}, {"a.zip", "y"}}); },
     "member 'a.zip' appears twice"},
    {"bundle with overlapping members", true,
     [](auto& f, auto&) {
         return archive(f, "set-1.0.xqpkgs", {{"a.zip", "same", "stored"}, {"b.zip", "same", "stored overlap"}});
     },
     "shares its data with another member"},
    {"bundle with a bad CRC", true,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"a.zip", "data", "badcrc"}}); },
     "member 'a.zip' is damaged"},
    {"bundle with a line break in its name", true,
     [](auto& f, auto&) { return archive(f, "set\n-1.0.xqpkgs", {{"a.zip", "data"}}); },
     "has a line break in its name"},
};

class HostileArchives : public SupportTree
{
};

} // namespace

TEST_F(HostileArchives, RefusedWithNothingChanged)
{
    int number = 0;
    for (const HostileCase& c : cases)
    {
        // Each case in a folder of its own: the support root and, beside it,
        // a sentinel folder and the folder bundles come from.
        const std::string folder = dir.file("case" + std::to_string(++number));
        const std::string caseRoot = folder + "/root";
        const std::string caseSentinel = folder + "/sentinel";
        fs::create_directories(caseRoot + "/Packages");
        fs::create_directories(caseSentinel);
        fs::create_directories(folder + "/incoming");
        std::ofstream(caseSentinel + "/keep.txt") << "sentinel";
        const std::string path = c.make(c.bundle ? folder + "/incoming" : caseRoot + "/Packages", caseSentinel);
        const Listing before = listing(dir.path());

        Xq::PackageManager manager;
        CapturedOutput out;
        CapturedOutput errors(CapturedOutput::StandardError);
        if (c.bundle)
            EXPECT_FALSE(manager.addPackages({QString::fromStdString(path)}, QString::fromStdString(caseRoot)))
                << c.name;
        else
        {
            manager.loadPackageInfo(QString::fromStdString(path));
            ASSERT_EQ(manager.m_packages.size(), 1) << c.name;
            EXPECT_FALSE(manager.installPackage(manager.m_packages[0])) << c.name;
            EXPECT_FALSE(manager.m_packages[0].installed) << c.name;
        }
        const std::string message = errors.text();
        out.text();
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << c.name << ": " << message;

        Listing after = listing(dir.path());
        const std::string rootName = fs::relative(caseRoot, dir.path()).string();
        for (const char* fixed : fixedFolders)
        {
            const auto made = after.find(rootName + "/" + fixed);
            if (made != after.end() && made->second == "<folder>" && !before.count(made->first)) after.erase(made);
        }
        EXPECT_EQ(after, before) << c.name;
    }
}
