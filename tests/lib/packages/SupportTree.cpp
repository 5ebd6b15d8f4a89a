#include "SupportTree.h"

#include <ZolApp/Deploy.h>

#include <QCryptographicHash>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace PackageTest {

Listing listing(const std::string& folder)
{
    Listing entries;
    if (!fs::exists(folder)) return entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) entries[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory()) entries[name] = "<folder>";
        else entries[name] = fileText(entry.path().string());
    }
    return entries;
}

Listing contentHashes(const std::string& folder)
{
    Listing hashes = listing(folder);
    for (auto& [name, content] : hashes)
        if (fs::is_regular_file(fs::symlink_status(folder + "/" + name)))
            content = QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Sha256)
                          .toHex()
                          .toStdString();
    return hashes;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SupportTree::SupportTree()
    : home("HOME", dir.file("home").c_str()), config("XDG_CONFIG_HOME", dir.file("config").c_str()),
      log("MAKEFBIOFORMATS_LOG", dir.file("tool.log").c_str())
{
    static char program[] = "xq";
    static char* argv[] = {program, nullptr};
    ZOL_DEPLOY_INITIALIZE(4, 2, 1, 1, argv, "", "", "", "");
    fs::create_directories(packages());
    fs::create_directories(sentinel());
    std::ofstream(sentinel() + "/keep.txt") << "sentinel";
    bundle = std::make_unique<ZolApp::HostBundle>(dir.path(), ZOL_BIN_DIR);
}

SupportTree::~SupportTree() = default;

std::string SupportTree::addPackage(const std::string& fileName, const std::string& description,
                                    const std::vector<Member>& members) const
{
    const std::string path = packages() + "/" + fileName;
    EXPECT_TRUE(writePackage(path, description, members)) << path;
    return path;
}

Xq::PackageManager::Package& SupportTree::load(const std::string& fileName)
{
    manager.loadPackages();
    return package(fileName);
}

Xq::PackageManager::Package& SupportTree::package(const std::string& fileName)
{
    const int index = manager.findPackageIndexByZip(QString::fromStdString(fileName));
    if (index < 0) throw std::runtime_error("no package " + fileName);
    return manager.m_packages[index];
}

} // namespace PackageTest
