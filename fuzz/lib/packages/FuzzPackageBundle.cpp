// Adding a bundle of packages: the input is the bundle, added without force
// to a scratch support folder that holds another package's archive, the
// manager's records and a module of the user's, with the support folder's
// "Packages" folder or the support folder itself as the target (the low bit
// of the first byte). Whatever the bundle holds, every file that was there
// stays as it was and nothing appears in the sentinel folder beside.
#include "ScratchArchive.h"

#include <SilentStreams.h>

#include <Xq/PackageManager.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

ZolFuzz::ScratchArchive* other;
std::string bundle;
std::map<std::string, std::string> before;

std::string text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZolFuzz::silenceStandardStreams();
    other = new ZolFuzz::ScratchArchive("other-1.0.xqpkg");
    bundle = fs::path(other->root()).parent_path().string() + "/set-1.0.xqpkgs";
    ZolFuzz::ScratchArchive::writeZip(other->path(), {{"PACKAGE", "package: Other\n"}, {"other.qz", "other"}});
    before[other->path()] = text(other->path());
    before[other->root() + "/Packages/xqinstall"] = "*other-1.0.xqpkg\n";
    before[other->root() + "/Qz/xqload"] = "1\n";
    before[other->root() + "/Qz/xqload2"] = "4\nother,other-1.0.xqpkg,Other,nil,nil,false,false,,false,1.0.0\n";
    before[other->root() + "/Qz/other.qz"] = "other";
    before[other->root() + "/Qz/own.qz"] = "the user's own";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    for (const auto& entry : fs::directory_iterator(other->root())) fs::remove_all(entry.path());
    fs::create_directories(other->root() + "/Packages");
    fs::create_directories(other->root() + "/Qz");
    for (const auto& [path, contents] : before) std::ofstream(path, std::ios::binary) << contents;
    std::ofstream(bundle, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    {
        Xq::PackageManager manager;
        const std::string target = data[0] & 1 ? other->root() : other->root() + "/Packages";
        manager.addPackages({QString::fromStdString(bundle)}, QString::fromStdString(target));
    }
    if (!fs::is_empty(other->sentinel())) std::abort();
    for (const auto& [path, contents] : before)
        if (text(path) != contents) std::abort();
    return 0;
}
