#ifndef ZOL_TEST_SUPPORTTREE_H
#define ZOL_TEST_SUPPORTTREE_H

#include "PackageArchives.h"

#include <Xq/PackageManager.h>
#include <ZolApp/HostBundle.h>
#include <ZolTest/ScopedEnv.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace PackageTest {

// Every file, folder and link under a folder: relative path to the file's
// bytes, "<folder>" or "<link to TARGET>".
using Listing = std::map<std::string, std::string>;
Listing listing(const std::string& folder);

// The same with each file's SHA-256 in hexadecimal instead of its bytes.
Listing contentHashes(const std::string& folder);

// The text of a file ("" when there is none).
std::string fileText(const std::string& path);

// A host laid out in a temporary folder (the host bundle's user support
// folder "user" is the support root), its preferences in the same folder, the
// registration tool of the build logging its runs, the host at version 4.2.1,
// and a sentinel folder beside the support root that nothing may touch.
class SupportTree : public testing::Test
{
  protected:
    SupportTree();
    ~SupportTree() override;

    std::string root() const { return dir.file("user"); }
    std::string packages() const { return root() + "/Packages"; }
    std::string sentinel() const { return dir.file("sentinel"); }

    // Writes a package archive into the support root's "Packages" folder.
    std::string addPackage(const std::string& fileName, const std::string& description,
                           const std::vector<Member>& members = {}) const;
    // loadPackages(), then the package of the archive `fileName`.
    Xq::PackageManager::Package& load(const std::string& fileName);
    Xq::PackageManager::Package& package(const std::string& fileName);

    std::string toolLog() const { return fileText(dir.file("tool.log")); }

    ZolTest::TempDir dir;
    ZolTest::ScopedEnv home;
    ZolTest::ScopedEnv config;
    ZolTest::ScopedEnv log;
    std::unique_ptr<ZolApp::HostBundle> bundle;
    Xq::PackageManager manager;
};

} // namespace PackageTest

#endif
