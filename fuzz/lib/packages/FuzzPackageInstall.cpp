// Installing and uninstalling a package archive: the input is the archive,
// installed into a scratch support folder (every question answered "y") and
// uninstalled again, beside another package's archive and the manager's
// records. Whatever the archive holds, nothing may appear in the sentinel
// folder beside the support folder, the other archive stays as it was, no
// archive is planted, and the installation and mode files hold only what
// the manager wrote there.
#include "ScratchArchive.h"

#include <SilentStreams.h>

#include <Xq/PackageManager.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

ZolFuzz::ScratchArchive* archive;
std::string otherArchive;
std::string otherBytes;

const char* const otherModes = "4\nother,other-1.0.xqpkg,Other,nil,nil,false,false,,false,1.0.0\n";

std::string text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> lines(const std::string& path)
{
    std::set<std::string> all;
    std::istringstream in(text(path));
    for (std::string line; std::getline(in, line);) all.insert(line);
    return all;
}

void write(const std::string& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

// Back to a support folder that holds the two archives and the records.
void resetSupportFolder()
{
    for (const auto& entry : fs::directory_iterator(archive->root()))
        if (entry.path().filename() != "Packages") fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(archive->root() + "/Packages"))
        if (entry.path() != archive->path()) fs::remove_all(entry.path());
    fs::create_directories(archive->root() + "/Qz");
    write(archive->root() + "/Qz/xqload", "1\n");
    write(archive->root() + "/Qz/xqload2", otherModes);
    write(archive->root() + "/Packages/xqinstall", "other-1.0.xqpkg\n");
    write(otherArchive, otherBytes);
}

void check(bool holds)
{
    if (!holds) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    archive = new ZolFuzz::ScratchArchive("fuzz-1.0.xqpkg");
    otherArchive = archive->root() + "/Packages/other-1.0.xqpkg";
    ZolFuzz::ScratchArchive::writeZip(otherArchive, {{"PACKAGE", "package: Other\n"}, {"other.qz", "other"}});
    otherBytes = text(otherArchive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetSupportFolder();
    archive->assign(data, size);
    // Installing a mode of the other's name replaces its entry, as it should.
    bool replacesOthersMode = false;
    {
        Xq::PackageManager manager;
        manager.m_force = true;
        manager.loadPackageInfo(QString::fromStdString(otherArchive));
        manager.loadPackageInfo(QString::fromStdString(archive->path()));
        if (manager.m_packages.size() == 2)
        {
            for (const Xq::PackageManager::Mode& mode : manager.m_packages[1].modes)
                replacesOthersMode = replacesOthersMode || mode.file == "other" || mode.file == "other.qz" ||
                                     mode.file == "other.py";
            if (manager.installPackage(manager.m_packages[1])) manager.uninstallPackage(manager.m_packages[1]);
        }
    }
    check(fs::is_empty(archive->sentinel()));
    check(text(otherArchive) == otherBytes);
    for (const auto& entry : fs::directory_iterator(archive->root() + "/Packages"))
    {
        const std::string name = entry.path().filename().string();
        check(name == "xqinstall" || name == "fuzz-1.0.xqpkg" || name == "other-1.0.xqpkg");
    }
    const std::string installed = text(archive->root() + "/Packages/xqinstall");
    check(installed == "other-1.0.xqpkg\n" || installed == "other-1.0.xqpkg\nfuzz-1.0.xqpkg\n");
    const std::set<std::string> firstModes = lines(archive->root() + "/Qz/xqload");
    check(firstModes.size() <= 1 && (firstModes.empty() || *firstModes.begin() == "1"));
    const std::set<std::string> currentModes = lines(archive->root() + "/Qz/xqload2");
    for (const std::string& line : currentModes)
        check(line == "4" || std::string(otherModes).find(line + "\n") != std::string::npos);
    check(currentModes.count("4") == 1);
    check(replacesOthersMode || currentModes.size() == 2);
    return 0;
}
