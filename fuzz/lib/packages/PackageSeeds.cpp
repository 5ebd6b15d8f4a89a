// Seeds of fuzz_package_description (the package tests' archives with option
// byte 0, their descriptions alone with option byte 1) and of
// fuzz_package_install (the archives).
#include <PackageArchives.h>
#include <SeedFolder.h>

#include <stdexcept>

namespace ZolFuzz {

void writePackageSeeds(const std::string& root)
{
    SeedFolder seeds(root, "fuzz_package_description", 1);
    const std::string full = seeds.scratch() + "/full-1.0.xqpkg";
    if (!PackageTest::writePackage(full, PackageTest::fullDescription(), PackageTest::fullMembers()))
        throw std::runtime_error("cannot make " + full);
    seeds.addFile("full-archive", full, {0});
    seeds.add("full-description", PackageTest::fullDescription(), {1});
    seeds.add("value-rules", "package: Plain\nimageio: a.so  b.so\nhidden: True\nmodes:\n  - first\n  - file: x.qz\n",
              {1});
    seeds.add("broken", "package: A\nxq: 9\nversion: [unclosed\n", {1});

    SeedFolder install(root, "fuzz_package_install", 0);
    install.addFile("full-archive", full);
    const std::string folders = install.scratch() + "/folders-1.0.xqpkg";
    if (!PackageTest::writePackage(folders,
                                   "package: F\nfiles:\n  - file: r.txt\n    location: $PACKAGE/docs\n"
                                   "folders:\n  - folder: data\n    location: L\n",
                                   {{"r.txt", "r", "stored"}, {"data/a/b.txt", "b", "stored"}, {"x.py", "x", "stored"}}))
        throw std::runtime_error("cannot make " + folders);
    install.addFile("folders", folders);
}

} // namespace ZolFuzz
