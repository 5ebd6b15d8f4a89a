// Archives made to stall the reader, to write or delete outside their support
// folder, to replace the package manager's records or files it does not own,
// to make the reader claim more data than they hold, or to add lines to the
// mode files: each is refused with one clear line, and the support folder and
// the application folder stay, byte for byte, as they were.
#include "StandardInput.h"
#include "SupportTree.h"

#include <ZolTest/CapturedOutput.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace PackageTest;
using ZolTest::CapturedOutput;

namespace fs = std::filesystem;

namespace {

enum class Kind
{
    Package,       // written into the support root's "Packages" and installed
    Bundle,        // added to the support root's "Packages" folder
    BundleIntoRoot, // added with the support root itself as the target
    BundleIntoLink  // added to a link to the support root's "Packages" folder
};

// One hostile case: `make` writes the archive (a package into `folder`, the
// root's "Packages", or a bundle into `folder`, a folder of its own) and
// returns its path.
struct HostileCase
{
    const char* name;
    Kind kind;
    std::function<std::string(const std::string& folder, const std::string& sentinel)> make;
    const char* refusal;
    const char* answer = nullptr; // typed at the question the case asks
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

// A package whose one "files" entry puts `member` at `location`.
std::string placing(const std::string& folder, const std::string& member, const std::string& location)
{
    return package(folder, "p-1.0.xqpkg",
                   "package: P\nfiles:\n  - file: " + member + "\n    location: " + location + "\n",
                   {{member, "forged\n"}});
}

std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

const std::string mode = "package: M\nmodes:\n  - file: m.qz\n    menu: ";

const HostileCase cases[] = {
    // Path escapes.
    {"parent member", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"../../evil", "x"}}); },
     "member '../../evil' would be written outside the support folder"},
    {"absolute member", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"/abs/evil", "x"}}); },
     "member '/abs/evil' would be written outside the support folder"},
    {"parent under a folder", Kind::Package,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\nfolders:\n  - folder: data\n    location: L\n",
                        {{"data/../../x", "x"}});
     },
     "member 'data/../../x' would be written outside the support folder"},
    {"absolute location", Kind::Package, [](auto& f, auto& s) { return placing(f, "evil.txt", s); },
     "member 'evil.txt' would be written outside the support folder"},
    {"parent location", Kind::Package, [](auto& f, auto&) { return placing(f, "evil.txt", "../.."); },
     "member 'evil.txt' would be written outside the support folder"},
    {"parent of the package location", Kind::Package,
     [](auto& f, auto&) { return placing(f, "evil.txt", "$PACKAGE/../.."); },
     "member 'evil.txt' would be written outside the support folder"},
    {"archive named ..", Kind::Package,
     [](auto& f, auto&) { return package(f, "..-1.0.xqpkg", "package: Dots\n", {{"a.qz", "x"}}); },
     "ERROR: Illegal package file name: "},
    {"symbolic link", Kind::Package, [](auto& f, auto& s) { return withSymlink(f, "p-1.0.xqpkg", s, false); },
     "member 'evil.txt' is a symbolic link"},
    // Damaged or doubled members.
    {"duplicate names", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "x"}, {"a.qz", "y"}}); },
     "member 'a.qz' appears twice"},
    {"overlapping members", Kind::Package,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "same", "stored"}, {"b.qz", "same", "stored overlap"}});
     },
     "shares its data with another member"},
    {"over-declared size", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "small", "oversize"}}); },
     "member 'a.qz' is damaged"},
    {"bad CRC", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "data", "badcrc"}}); },
     "member 'a.qz' is damaged"},
    {"two members with one destination", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a.qz", "x"}, {"sub/a.qz", "y"}}); },
     "members 'a.qz' and 'sub/a.qz' would both be written to "},
    {"member name that is not UTF-8", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"a\xff.qz", "x"}}); },
     "member 'a\xef\xbf\xbd.qz' has a name that is not UTF-8"},
    // Descriptions.
    {"no description", Kind::Package, [](auto& f, auto&) { return archive(f, "p-1.0.xqpkg", {{"a.qz", "x"}}); },
     "p-1.0.xqpkg: has no PACKAGE description; the package cannot be installed"},
    {"description 200,000 deep", Kind::Package,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", "package: P\nx: " + repeated("[", 200000) + repeated("]", 200000) + "\n",
                        {{"a.qz", "x"}});
     },
     "p-1.0.xqpkg: has a PACKAGE description that could not be read; the package cannot be installed"},
    // Values bound for the mode files.
    {"comma in a menu", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", mode + "a,b\n", {{"m.qz", "m"}}); },
     "mode 'm.qz' key 'menu' holds a comma or a line break"},
    {"line break in a menu", Kind::Package,
     [](auto& f, auto&) {
         return package(f, "p-1.0.xqpkg", mode + "\"a\\nx,p.zip,nil,nil,nil,true,true\"\n", {{"m.qz", "m"}});
     },
     "mode 'm.qz' key 'menu' holds a comma or a line break"},
    {"comma in the host version", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "xq: 4,0\n" + mode + "M\n", {{"m.qz", "m"}}); },
     "key 'xq' holds a comma or a line break"},
    {"comma in the open host version", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "openxq: 1,0\n" + mode + "M\n", {{"m.qz", "m"}}); },
     "key 'openxq' holds a comma or a line break"},
    {"comma in the archive name", Kind::Package,
     [](auto& f, auto&) { return package(f, "p,q-1.0.xqpkg", mode + "M\n", {{"m.qz", "m"}}); },
     "has a name with a comma or a line break"},
    // The manager's own files and the files of other packages.
    {"the current mode file", Kind::Package, [](auto& f, auto&) { return placing(f, "xqload2", "Qz"); },
     "member 'xqload2' would replace the package manager's own file "},
    {"the first mode file, named in capitals", Kind::Package,
     [](auto& f, auto&) { return placing(f, "XQLOAD", "qz"); },
     "member 'XQLOAD' would replace the package manager's own file "},
    {"the installation file", Kind::Package, [](auto& f, auto&) { return placing(f, "xqinstall", "Packages"); },
     "member 'xqinstall' would replace the package manager's own file "},
    {"an archive", Kind::Package, [](auto& f, auto&) { return placing(f, "planted-1.0.xqpkg", "Packages"); },
     "member 'planted-1.0.xqpkg' would replace the package manager's own file "},
    {"another package's library, answered no", Kind::Package,
     [](auto& f, auto&) { return package(f, "p-1.0.xqpkg", "package: P\n", {{"lib/libshared.so", "replaced"}}); },
     "/user/lib/libshared.so\n\nOverwrite existing files? (y or n): ", "n\n"},
    // Bundles.
    {"bundle with a parent member", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"../../evil-1.0.xqpkg", "x"}}); },
     "member '../../evil-1.0.xqpkg' would be written outside the folder"},
    {"bundle with an absolute member", Kind::Bundle,
     [](auto& f, auto& s) { return archive(f, "set-1.0.xqpkgs", {{s + "/evil-1.0.xqpkg", "x"}}); },
     "would be written outside the folder"},
    {"bundle with a symbolic link", Kind::Bundle, [](auto& f, auto& s) { return withSymlink(f, "set.zip", s, true); },
     "member 'evil.txt' is a symbolic link"},
    {"bundle with duplicate names", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"a.zip", "x"}, {"a.zip", "y"}}); },
     "member 'a.zip' appears twice"},
    {"bundle with two members for one file", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"a.zip", "x"}, {"./a.zip", "y"}}); },
     "members 'a.zip' and './a.zip' would both be written to "},
    {"bundle with overlapping members", Kind::Bundle,
     [](auto& f, auto&) {
         return archive(f, "set-1.0.xqpkgs", {{"a.zip", "same", "stored"}, {"b.zip", "same", "stored overlap"}});
     },
     "shares its data with another member"},
    {"bundle with a bad CRC", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"a.zip", "data", "badcrc"}}); },
     "member 'a.zip' is damaged"},
    {"bundle with a line break in its name", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set\n-1.0.xqpkgs", {{"a.zip", "data"}}); },
     "has a line break in its name"},
    {"bundle with an installation file", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"a.zip", "a"}, {"xqinstall", "*plain.zip\n"}}); },
     "member 'xqinstall' would replace the package manager's own file "},
    {"bundle with an installation file, into a link", Kind::BundleIntoLink,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"xqinstall", "*plain.zip\n"}}); },
     "member 'xqinstall' would replace the package manager's own file "},
    {"bundle with an installed package's archive", Kind::Bundle,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"plain-1.0.xqpkg", "other"}}); },
     "member 'plain-1.0.xqpkg' would replace the existing file "},
    {"bundle with a mode file, into the root", Kind::BundleIntoRoot,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"Qz/xqload2", "4\n"}}); },
     "member 'Qz/xqload2' would replace the package manager's own file "},
    {"bundle with the user's module, into the root", Kind::BundleIntoRoot,
     [](auto& f, auto&) { return archive(f, "set-1.0.xqpkgs", {{"Qz/own.qz", "replaced"}}); },
     "member 'Qz/own.qz' would replace the existing file "},
};

// A support root with an installed package ("plain": a module, a library and
// a mode), a module of the user's own, and an application folder with an
// installed package of its own.
class HostileArchives : public SupportTree
{
  protected:
    HostileArchives()
    {
        addPackage("plain-1.0.xqpkg", "package: Plain\nmodes:\n  - file: plain.qz\n    menu: Plain\n",
                   {{"plain.qz", "plain module"}, {"lib/libshared.so", "shared library"}});
        fs::create_directories(dir.file("app/Packages"));
        writePackage(dir.file("app/Packages/tool-1.0.xqpkg"), "package: Tool\n", {{"tool.qz", "tool module"}});
        manager.loadPackages();
        EXPECT_TRUE(manager.installPackage(package("plain-1.0.xqpkg")));
        EXPECT_TRUE(manager.installPackage(package("tool-1.0.xqpkg")));
        std::ofstream(root() + "/Qz/own.qz") << "the user's own module";
        fs::create_directories(incoming());
        fs::create_directory_symlink(packages(), linkToPackages());
    }

    std::string incoming() const { return dir.file("incoming"); }
    std::string linkToPackages() const { return dir.file("packages-link"); }

    std::string target(Kind kind) const
    {
        return kind == Kind::BundleIntoRoot ? root() : kind == Kind::BundleIntoLink ? linkToPackages() : packages();
    }
};

} // namespace

TEST_F(HostileArchives, RefusedWithNothingChanged)
{
    for (const HostileCase& c : cases)
    {
        const std::string path = c.make(c.kind == Kind::Package ? packages() : incoming(), sentinel());
        const Listing before = contentHashes(dir.path());

        if (c.answer) answerOnStandardInput(c.answer);
        CapturedOutput out;
        CapturedOutput errors(CapturedOutput::StandardError);
        manager.loadPackages();
        const QString archive = QString::fromStdString(path);
        if (c.kind == Kind::Package)
        {
            manager.loadPackageInfo(archive); // listed already, unless its name hides it
            Xq::PackageManager::Package& hostile = package(fs::path(path).filename().string());
            EXPECT_FALSE(manager.installPackage(hostile)) << c.name;
            EXPECT_FALSE(hostile.installed) << c.name;
        }
        else
            EXPECT_FALSE(manager.addPackages({archive}, QString::fromStdString(target(c.kind)))) << c.name;
        const std::string message = errors.text() + out.text();
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.name << ": " << message;
        if (!c.answer)
        {
            EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << c.name << ": " << message;
        }

        EXPECT_EQ(contentHashes(dir.path()), before) << c.name;
        EXPECT_TRUE(package("plain-1.0.xqpkg").installed) << c.name;
        EXPECT_TRUE(package("tool-1.0.xqpkg").installed) << c.name;
        fs::remove(path);
    }
}
