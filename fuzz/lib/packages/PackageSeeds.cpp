// Seeds of fuzz_package_description (the package tests' archives with option
// byte 0, their descriptions alone with option byte 1), of
// fuzz_package_install (the archives) and of fuzz_package_bundle (bundles,
// unpacked into the "Packages" folder with option byte 0, into the support
// folder with option byte 1).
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
    const std::string records = install.scratch() + "/records-1.0.xqpkg";
    if (!PackageTest::writePackage(records,
                                   "package: R\nmodes:\n  - file: r.qz\n    menu: R\nfiles:\n"
                                   "  - file: xqload2\n    location: Qz\n  - file: lib.so\n    location: lib\n",
                                   {{"r.qz", "r", "stored"}, {"xqload2", "4\n", "stored"}, {"lib.so", "l", "stored"}}))
        throw std::runtime_error("cannot make " + records);
    install.addFile("records", records);

    SeedFolder bundles(root, "fuzz_package_bundle", 1);
    const std::pair<const char*, std::vector<PackageTest::Member>> sets[] = {
        {"two-archives", {{"a-1.0.xqpkg", "a", "stored"}, {"b.zip", "b", "stored"}}},
        {"installation-file", {{"a-1.0.xqpkg", "a", "stored"}, {"xqinstall", "*a-1.0.xqpkg\n", "stored"}}},
        {"existing-archive", {{"other-1.0.xqpkg", "replaced", "stored"}}},
        {"records-into-root", {{"Qz/xqload2", "4\n", "stored"}, {"Qz/own.qz", "replaced", "stored"}}},
        {"one-file-twice", {{"a.zip", "x", "stored"}, {"./a.zip", "y", "stored"}}},
    };
    for (const auto& [name, members] : sets)
    {
        const std::string path = bundles.scratch() + "/" + name + "-1.0.xqpkgs";
        if (!PackageTest::writeArchive(path, members)) throw std::runtime_error("cannot make " + path);
        bundles.addFile(name, path, {0, 1});
    }
}

} // namespace ZolFuzz
